// The level list read in order, rewound after a game over: the built-in five or a set in play.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "game/game_state.h"
#include "game/program.h"
#include "game/program_state.h"
#include "levels/level_data.h"
#include "levels/level_set.h"

namespace {

class LevelDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
  }
  void TearDown() override { PlayBuiltInLevels(); }
};

// Three levels, each with a block of colour n at row n, column n (counting from 1).
LevelSet DiagonalSet() {
  LevelSet set;
  for (int16_t n = 1; n <= 3; ++n) {
    LevelLayout level;
    level.name = "Diagonal " + std::to_string(n);
    level.cells[n - 1][n - 1] = n;
    set.levels.push_back(level);
  }
  return set;
}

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

// A set in play is read item by item as the built-in list is: count, then name and grid.
TEST_F(LevelDataTest, ASetInPlayTakesTheBuiltInLevelsPlace) {
  PlayLevelSet(DiagonalSet());
  ASSERT_NE(LevelSetInPlay(), nullptr);
  EXPECT_EQ(LevelCountInPlay(), 3);
  EXPECT_EQ(LevelItemCount(), 1 + 3 * 239);
  EXPECT_EQ(ReadLevelCount(), 3);
  for (int16_t n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    for (auto& row : BlockField)
      for (int16_t& cell : row) cell = 7;
    EXPECT_EQ(std::string(ReadLevelName()), "Diagonal " + std::to_string(n));
    ReadLevelGrid();
    for (int row = 1; row <= FIELD_ROWS; ++row)
      for (int column = 1; column <= FIELD_COLUMNS; ++column)
        EXPECT_EQ(BlockField[row][column], row == n && column == n ? n : 0)
            << "row " << row << " column " << column;
  }
  EXPECT_EQ(program.play.levelReadPosition, LevelItemCount());
  RewindLevelData();
  EXPECT_STREQ(ReadLevelName(), "Diagonal 1");
  MoveToLevel(3);
  EXPECT_STREQ(ReadLevelName(), "Diagonal 3");

  PlayBuiltInLevels();
  EXPECT_EQ(LevelSetInPlay(), nullptr);
  ResetProgramState();
  EXPECT_EQ(ReadLevelCount(), 5);
  EXPECT_STREQ(ReadLevelName(), "The Mine Field");
}

// The game's copy: a set changed or gone after it was given leaves play alone.
TEST_F(LevelDataTest, TheSetInPlayIsACopy) {
  {
    LevelSet set = DiagonalSet();
    PlayLevelSet(set);
    set.levels[0].name = "changed";
  }
  ReadLevelCount();
  EXPECT_STREQ(ReadLevelName(), "Diagonal 1");
}

TEST_F(LevelDataTest, MoveToLevelOfTheBuiltInFive) {
  MoveToLevel(4);
  EXPECT_STREQ(ReadLevelName(), "BaseBrakkel");
  ReadLevelGrid();
  EXPECT_EQ(CountColours(), (std::array<int, 5>{238 - 18, 4, 5, 4, 5}));
  MoveToLevel(1);
  EXPECT_STREQ(ReadLevelName(), "The Mine Field");
}

}  // namespace
