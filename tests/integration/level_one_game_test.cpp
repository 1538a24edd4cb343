// A scripted game of level 1, headless: the title menu starts the game, the arrows turn the
// pad ring both ways, the ball lights blocks and clears a chain of three, and a ball is lost.
// The trace shows each of these on the frame where it happens.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "tests/support/brakkel_run.h"

namespace {

// Space chooses "Start Game" and ends each message; between the taps the pad turns right,
// then left. A held arrow's repeats also end a message once its half-second mark is past.
std::string LevelOneScript() {
  std::ostringstream script;
  script << "# start 43200.00\n";
  for (int t = 1000; t < 9000; t += 2000) {
    script << t << " down Space\n" << t + 40 << " up Space\n";
    script << t + 100 << " down Right\n" << t + 900 << " up Right\n";
    script << t + 1000 << " down Left\n" << t + 1800 << " up Left\n";
  }
  script << "9400 shot play.png\n";
  script << "9500 quit\n";
  return script.str();
}

int BlockCount(const TraceFrame& frame) {
  const std::string& field = frame.at("field");
  return static_cast<int>(std::count_if(field.begin(), field.end(), [](char c) { return c != '0'; }));
}

int LitCount(const TraceFrame& frame) {
  const std::string& field = frame.at("field");
  return static_cast<int>(
      std::count_if(field.begin(), field.end(), [](char c) { return c >= '5' && c <= '8'; }));
}

// The game is played once in a test program, by its first test. Not in SetUpTestSuite: the
// framework skips the tests after a failure there, and ctest counts them skipped, not failed.
class LevelOneGame : public ::testing::Test {
 protected:
  void SetUp() override {
    if (run == nullptr) {
      run = new BrakkelRunFolder;
      run->Write("level1.txt", LevelOneScript());
      exitCode = run->Run("--headless --script level1.txt --data data --trace level1.trace");
      frames = ParseTrace(run->Read("level1.trace"));
    }
    ASSERT_EQ(exitCode, 0) << "the game of level 1 failed:\n" << run->err();
  }
  static void TearDownTestSuite() {
    delete run;
    run = nullptr;
  }
  static BrakkelRunFolder* run;
  static int exitCode;
  static std::vector<TraceFrame> frames;
};

BrakkelRunFolder* LevelOneGame::run = nullptr;
int LevelOneGame::exitCode = -1;
std::vector<TraceFrame> LevelOneGame::frames;

TEST_F(LevelOneGame, RunsFromTheTitleIntoLevelOneAndEndsAtQuit) {
  ASSERT_EQ(exitCode, 0) << run->err();
  ASSERT_GT(frames.size(), 200u);
  const TraceFrame& first = frames.front();
  EXPECT_EQ(first.at("f"), "1");
  EXPECT_EQ(first.at("lvl"), "1");
  EXPECT_EQ(first.at("lives"), "5");
  // The level's start positions 34, 38, ... 70, moved by the first frame's pad step.
  const int step = std::stoi(first.at("pd"));
  std::string startPads;
  for (int i = 1; i <= 10; ++i) startPads += (i > 1 ? "," : "") + std::to_string(4 * i + 30 + step);
  EXPECT_EQ(first.at("pads"), startPads);
  EXPECT_EQ(first.at("dx"), "2.82842708");
  EXPECT_EQ(first.at("dy"), "2.82842708");
  EXPECT_EQ(BlockCount(first), 38) << "The Mine Field has 38 blocks";
  EXPECT_LE(std::stoi(frames.back().at("t")), 9500);
  EXPECT_FALSE(run->Read("play.png").empty());
}

TEST_F(LevelOneGame, TheArrowsTurnThePadBothWaysAndItsReleaseStopsIt) {
  bool right = false, left = false, stopped = false;
  for (size_t i = 1; i < frames.size(); ++i) {
    const std::string& key = frames[i].at("key");
    const std::string& pd = frames[i].at("pd");
    if (key == "77") {
      EXPECT_EQ(pd, "5") << "frame " << frames[i].at("f");
      right = true;
    } else if (key == "75") {
      EXPECT_EQ(pd, "-5") << "frame " << frames[i].at("f");
      left = true;
    } else {
      EXPECT_EQ(pd, "0") << "frame " << frames[i].at("f") << " key " << key;
      stopped = stopped || key == "205" || key == "203";
    }
  }
  EXPECT_TRUE(right);
  EXPECT_TRUE(left);
  EXPECT_TRUE(stopped);
}

TEST_F(LevelOneGame, BlocksLightAndAChainOfThreeVanishesTogether) {
  bool chainOfTwo = false, chainCleared = false;
  for (size_t i = 1; i < frames.size(); ++i) {
    const TraceFrame& before = frames[i - 1];
    const TraceFrame& now = frames[i];
    if (std::count(now.at("chain").begin(), now.at("chain").end(), ',') == 1) {
      chainOfTwo = true;
      EXPECT_EQ(LitCount(now), 2) << "frame " << now.at("f");
    }
    if (now.at("lvl") == before.at("lvl") && BlockCount(now) == BlockCount(before) - 3) {
      chainCleared = true;
      EXPECT_EQ(before.at("chain").find(','), before.at("chain").rfind(','))
          << "two lit blocks were waiting for the third";
      EXPECT_EQ(now.at("chain"), "-");
      EXPECT_EQ(LitCount(now), 0);
    }
  }
  EXPECT_TRUE(chainOfTwo);
  EXPECT_TRUE(chainCleared);
}

TEST_F(LevelOneGame, ALostBallRestartsAtTheTopWithItsVelocityAndThePadReset) {
  bool lost = false;
  for (size_t i = 1; i < frames.size() && !lost; ++i) {
    const TraceFrame& before = frames[i - 1];
    const TraceFrame& now = frames[i];
    if (now.at("lives") != before.at("lives")) {
      lost = true;
      EXPECT_EQ(std::stoi(now.at("lives")), std::stoi(before.at("lives")) - 1);
      EXPECT_EQ(now.at("lvl"), before.at("lvl"));
      EXPECT_EQ(now.at("dx"), before.at("dx")) << "a lost ball keeps its velocity";
      EXPECT_EQ(now.at("dy"), before.at("dy"));
      // Put back at (160, 50), then moved once by this frame's step.
      EXPECT_FLOAT_EQ(std::stof(now.at("x")), 160.0f + std::stof(now.at("dx")));
      EXPECT_FLOAT_EQ(std::stof(now.at("y")), 50.0f + std::stof(now.at("dy")));
      EXPECT_EQ(now.at("pads"), "34,38,42,46,50,54,58,62,66,70");
      EXPECT_GT(std::stoi(now.at("t")) - std::stoi(before.at("t")), 100)
          << "the lost-ball message waited for a key";
    }
  }
  EXPECT_TRUE(lost);
}

}  // namespace
