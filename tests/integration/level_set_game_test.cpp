// A level set played in-process through the real frame loop, as the built-in five are: its
// levels in order with their names and grids, the end of its last level ending the program,
// a start at level N, and a game over after such a start going back to the title and level 1.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "assets/palette_loader.h"
#include "game/game_state.h"
#include "game/program_entry.h"
#include "levels/level_data.h"
#include "levels/level_set.h"
#include "machine/host_link.h"
#include "machine/logical_clock.h"
#include "machine/machine.h"
#include "tests/integration/space_tapping_host.h"
#include "tests/support/brakkel_run.h"
#include "ui/text_lines.h"

namespace {

// Three levels with their blocks in row 1 only (the ball starts below them and a lost ball
// is put in the core, clear of them), the last with the longest name a set may have.
LevelSet ThreeLevels() {
  LevelSet set;
  const char* names[] = {"First Light", "Second Wind", "The Thirty-Seven Character Long Name!"};
  for (int n = 0; n < 3; ++n) {
    LevelLayout level;
    level.name = names[n];
    for (int column = 0; column <= n * 4; column += 2) level.cells[0][column] = int16_t(n + 1);
    set.levels.push_back(level);
  }
  return set;
}

std::string Trimmed(const TextLine& line) {
  std::string text(line.text, TEXT_LINE_LENGTH);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

struct LevelSeen {
  int number;
  std::string entering;  // the level-start message's first line
  std::string name;      // its third
  bool gridAsInTheSet;
};

// Taps Space, notes each level at its first retrace (under its start message) and then clears its field, so
// each level ends on its first frame. At the first frame of level loseAt the last life goes
// into the core instead.
class SetPlayingHost : public SpaceTappingHost {
 public:
  SetPlayingHost(const LevelSet& set, int loseAt) : set_(set), loseAt_(loseAt) {}
  void Retrace() override {
    const int level = GameState.levelNumber;
    if (level < 1) return;
    if (seen.empty() || seen.back().number != level) {
      bool same = true;
      for (int row = 1; row <= FIELD_ROWS; ++row)
        for (int column = 1; column <= FIELD_COLUMNS; ++column)
          same = same && BlockField[row][column] == set_.levels[level - 1].cells[row - 1][column - 1];
      seen.push_back({level, Trimmed(TextLines[1]), Trimmed(TextLines[3]), same});
    }
    if (level == loseAt_) {
      // The machine's retraces go on under the level-start message too: its frames come after.
      if (paletteDimmed != 0) return;
      loseAt_ = 0;
      GameSettings.lives = 1;
      GameState.ballX = 160;
      GameState.ballY = 118;
      return;
    }
    for (auto& row : BlockField)
      for (int16_t& cell : row) cell = 0;
  }
  std::vector<LevelSeen> seen;

 private:
  const LevelSet& set_;
  int loseAt_;
};

struct Played {
  int exitCode;
  std::string out;
  std::vector<LevelSeen> seen;
};

class LevelSetGame : public ::testing::Test {
 protected:
  void TearDown() override {
    SetStartLevel(0);
    PlayBuiltInLevels();
  }
  Played Play(int startLevel, int loseAt = 0) {
    char* previous = getcwd(nullptr, 0);
    EXPECT_EQ(chdir(run.data().c_str()), 0);
    PlayLevelSet(set);
    SetStartLevel(static_cast<int16_t>(startLevel));
    ResetMachine();
    SetPlayingHost host(set, loseAt);
    SetHostLink(&host);
    testing::internal::CaptureStdout();
    Played played;
    played.exitCode = RunProgram();
    played.out = testing::internal::GetCapturedStdout();
    SetHostLink(nullptr);
    EXPECT_EQ(chdir(previous), 0);
    free(previous);
    played.seen = host.seen;
    return played;
  }
  BrakkelRunFolder run;
  const LevelSet set = ThreeLevels();
};

std::string Entering(int level) { return "Entering Level " + std::to_string(level) + " of 3"; }

TEST_F(LevelSetGame, EveryLevelInTurnThenTheCreditLine) {
  ASSERT_EQ(set.levels[2].name.size(), MAX_LEVEL_NAME_LENGTH);
  const Played played = Play(0);
  EXPECT_EQ(played.exitCode, 0);
  EXPECT_EQ(played.out, std::string(CREDIT_LINE) + "\n");
  ASSERT_EQ(played.seen.size(), 3u);
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    const LevelSeen& level = played.seen[n - 1];
    EXPECT_EQ(level.number, n);
    EXPECT_EQ(level.entering, Entering(n));
    EXPECT_EQ(level.name, "'" + set.levels[n - 1].name + "'");
    EXPECT_TRUE(level.gridAsInTheSet);
  }
  EXPECT_EQ(GameState.levelNumber, 4) << "the level start after the last ends the program";
  EXPECT_EQ(GameState.levelCount, 3);
}

// Straight to level 2's message: had the title been shown, Space would have started level 1.
TEST_F(LevelSetGame, StartAtALevelGoesStraightToItsMessage) {
  const Played played = Play(2);
  EXPECT_EQ(played.exitCode, 0);
  EXPECT_EQ(played.out, std::string(CREDIT_LINE) + "\n");
  ASSERT_EQ(played.seen.size(), 2u);
  EXPECT_EQ(played.seen[0].number, 2);
  EXPECT_EQ(played.seen[0].entering, Entering(2));
  EXPECT_EQ(played.seen[0].name, "'Second Wind'");
  EXPECT_TRUE(played.seen[0].gridAsInTheSet);
  EXPECT_EQ(played.seen[1].number, 3);
  EXPECT_TRUE(played.seen[1].gridAsInTheSet);
}

TEST_F(LevelSetGame, AGameOverAfterAStartAtALevelGoesBackToLevelOne) {
  const Played played = Play(3, 3);
  EXPECT_EQ(played.exitCode, 0);
  std::vector<int> numbers;
  for (const LevelSeen& level : played.seen) numbers.push_back(level.number);
  EXPECT_EQ(numbers, (std::vector<int>{3, 1, 2, 3}));
  ASSERT_EQ(played.seen.size(), 4u);
  EXPECT_EQ(played.seen[1].entering, Entering(1));
  EXPECT_EQ(played.seen[1].name, "'First Light'");
  EXPECT_TRUE(played.seen[1].gridAsInTheSet);
  EXPECT_EQ(GameSettings.lives, 5) << "a game over gives the next game five lives";
}

}  // namespace
