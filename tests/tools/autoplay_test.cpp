// The player of tools/autoplay: it foresees the game frame by frame, clears the Ring Road
// levels, the last one too, writes again scripts kept in tests/levels/ring_road, plays
// another game when asked to vary its aim, and refuses a script that does not clear its level.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "levels/level_data.h"
#include "levels/level_set.h"
#include "machine/dos_files.h"
#include "tests/support/programs_and_files.h"
#include "tests/support/scratch_folder.h"
#include "tools/autoplay/level_player.h"

namespace {

std::string KeptScript(int level) {
  return std::string(BRAKKEL_RING_ROAD_SCRIPTS) + "/level" + (level < 10 ? "0" : "") +
         std::to_string(level) + ".script";
}

// "" for the same text, else the first line where the two differ.
std::string FirstDifference(const std::string& written, const std::string& kept) {
  std::istringstream a(written), b(kept);
  std::string x, y;
  for (int line = 1;; ++line) {
    const bool more = static_cast<bool>(std::getline(a, x));
    const bool moreKept = static_cast<bool>(std::getline(b, y));
    if (!more && !moreKept) return "";
    if (more != moreKept || x != y) {
      return "line " + std::to_string(line) + ": written '" + (more ? x : "(end)") +
             "', kept '" + (moreKept ? y : "(end)") + "'";
    }
  }
}

class Autoplay : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(DosUseFolder(BRAKKEL_GAME_DIR, error, true)) << error;
    const std::string text = ReadFile(std::string(BRAKKEL_GAME_DIR) + "/levels/ring-road.brakkel");
    LevelSet set;
    LevelSetProblem problem;
    ASSERT_TRUE(ParseLevelSet(text, set, problem)) << problem.line << ": " << problem.message;
    PlayLevelSet(set);
    track.Build();
  }
  void TearDown() override { PlayBuiltInLevels(); }

  LevelPlay Play(const PlayerChoices& choices, const std::string& name) {
    std::string error;
    const LevelPlay play = PlayLevel(choices, track, (scratch / name).string(), error);
    EXPECT_EQ(error, "");
    return play;
  }

  TrackTables track;
  ScratchFolder scratch{"autoplay"};
};

// Levels with blocks above and below the ring, beside it, and lone blocks in the corners: the
// player foresees with the game's own frame and writes again the very scripts kept, and its
// script clears the level headless.
class AutoplayKept : public Autoplay, public ::testing::WithParamInterface<int> {};

TEST_P(AutoplayKept, ForeseesEveryFrameAndWritesTheKeptScriptAgain) {
  const int level = GetParam();
  PlayerChoices choices;
  choices.level = level;
  const LevelPlay play = Play(choices, "level.script");
  ASSERT_TRUE(play.cleared) << play.why;
  EXPECT_GT(play.frames, 0);
  EXPECT_EQ(play.strays, 0) << "the game went otherwise than the player foresaw";
  EXPECT_EQ(FirstDifference(ReadFile(scratch / "level.script"), ReadFile(KeptScript(level))), "")
      << "the player no longer writes the kept script " << KeptScript(level);
  std::string error;
  EXPECT_TRUE(ReplaysToTheClear((scratch / "level.script").string(), level, error)) << error;
}

INSTANTIATE_TEST_SUITE_P(RingRoad, AutoplayKept,
                         ::testing::Values(1, 4, 6, 7));

// The last level's clear ends the program: a try that reaches it must not end the real game.
TEST_F(Autoplay, ClearsTheLastLevel) {
  PlayerChoices choices;
  choices.level = LevelCountInPlay();
  const LevelPlay play = Play(choices, "last.script");
  ASSERT_TRUE(play.cleared) << play.why;
  EXPECT_NE(play.printed, "");
  std::string error;
  EXPECT_TRUE(ReplaysToTheClear((scratch / "last.script").string(), choices.level, error)) << error;
}

TEST_F(Autoplay, AnotherVariationPlaysTheLevelAnotherWay) {
  PlayerChoices choices;
  choices.level = 1;
  choices.variation = 7;
  const LevelPlay play = Play(choices, "varied.script");
  ASSERT_TRUE(play.cleared) << play.why;
  EXPECT_NE(FirstDifference(ReadFile(scratch / "varied.script"), ReadFile(KeptScript(1))), "");
  std::string error;
  EXPECT_TRUE(ReplaysToTheClear((scratch / "varied.script").string(), 1, error)) << error;
}

// Without the random state every random turn surprises it, and it aims again each time.
TEST_F(Autoplay, ClearsALevelWithoutForesightToo) {
  PlayerChoices choices;
  choices.level = 2;
  choices.foresight = false;
  const LevelPlay play = Play(choices, "plain.script");
  ASSERT_TRUE(play.cleared) << play.why;
  EXPECT_GT(play.strays, 0);
  std::string error;
  EXPECT_TRUE(ReplaysToTheClear((scratch / "plain.script").string(), 2, error)) << error;
}

TEST_F(Autoplay, ReplayRefusesAScriptThatStopsShortOfTheClear) {
  std::string error;
  ASSERT_TRUE(ReplaysToTheClear(KeptScript(1), 1, error)) << error;
  // The kept script without its last ten key events and with its quit.
  std::istringstream kept(ReadFile(KeptScript(1)));
  std::vector<std::string> lines;
  for (std::string line; std::getline(kept, line);) lines.push_back(line);
  ASSERT_GT(lines.size(), 12u);
  std::ofstream cut(scratch / "cut.script");
  for (size_t i = 0; i + 11 < lines.size(); ++i) cut << lines[i] << "\n";
  cut << lines.back() << "\n";
  cut.close();
  EXPECT_FALSE(ReplaysToTheClear((scratch / "cut.script").string(), 1, error));
  EXPECT_NE(error.find("at level 1"), std::string::npos) << error;
}

}  // namespace
