// The built-in level list read in order, rewound after a game over.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "game/game_state.h"
#include "game/program_state.h"
#include "levels/level_data.h"

namespace {

class LevelDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
  }
};

std::array<int, 5> CountColours() {
  std::array<int, 5> counts{};
  for (int row = 1; row <= FIELD_ROWS; ++row)
    for (int column = 1; column <= FIELD_COLUMNS; ++column) {
      const int16_t cell = BlockField[row][column];
      EXPECT_GE(cell, 0);
      EXPECT_LE(cell, 4) << "row " << row << " column " << column;
      if (cell >= 0 && cell <= 4) ++counts[cell];
    }
  return counts;
}

TEST_F(LevelDataTest, FirstLevelAfterTheCount) {
  EXPECT_EQ(ReadLevelCount(), 5);
  EXPECT_STREQ(ReadLevelName(), "The Mine Field");
  ReadLevelGrid();
  const int16_t row1[FIELD_COLUMNS] = {0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0};
  const int16_t row17[FIELD_COLUMNS] = {0, 2, 0, 2, 0, 2, 0, 0, 2, 0, 2, 0, 2, 0};
  for (int column = 1; column <= FIELD_COLUMNS; ++column) {
    EXPECT_EQ(BlockField[1][column], row1[column - 1]) << "column " << column;
    EXPECT_EQ(BlockField[17][column], row17[column - 1]) << "column " << column;
  }
}

TEST_F(LevelDataTest, EveryLevelHasItsNameAndBlocksOfEachColour) {
  struct Expected {
    const char* name;
    std::array<int, 5> blocks;  // index 0: empty cells; 1 to 4: blocks of that colour
  };
  const Expected levels[] = {
      {"The Mine Field", {238 - 38, 20, 18, 0, 0}},
      {"Tsunami", {238 - 50, 13, 12, 12, 13}},
      {"Two Sides To Every Story", {238 - 48, 18, 18, 6, 6}},
      {"BaseBrakkel", {238 - 18, 4, 5, 4, 5}},
      {"The Last Fronteer", {238 - 38, 10, 10, 12, 6}},
  };
  ASSERT_EQ(ReadLevelCount(), 5);
  for (const Expected& level : levels) {
    SCOPED_TRACE(level.name);
    EXPECT_EQ(std::string(ReadLevelName()), level.name);
    ReadLevelGrid();
    EXPECT_EQ(CountColours(), level.blocks);
  }
}

TEST_F(LevelDataTest, AGridReplacesEveryCellOfTheField) {
  ReadLevelCount();
  ReadLevelName();
  // Lit blocks and blocks where the level has none must all go.
  for (auto& row : BlockField)
    for (int16_t& cell : row) cell = 7;
  ReadLevelGrid();
  EXPECT_EQ(CountColours(), (std::array<int, 5>{200, 20, 18, 0, 0}));
}

// A game over during level 3: the next game reads level 1, then level 2, without the count.
TEST_F(LevelDataTest, RewindGoesBackToTheFirstLevelNotTheCount) {
  ASSERT_EQ(ReadLevelCount(), 5);
  for (int level = 1; level <= 3; ++level) {
    ReadLevelName();
    ReadLevelGrid();
  }
  RewindLevelData();
  EXPECT_STREQ(ReadLevelName(), "The Mine Field");
  ReadLevelGrid();
  EXPECT_EQ(CountColours(), (std::array<int, 5>{200, 20, 18, 0, 0}));
  EXPECT_STREQ(ReadLevelName(), "Tsunami");
}

}  // namespace
