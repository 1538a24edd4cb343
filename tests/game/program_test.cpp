// The whole program in-process: start-up, the title menu, the first level and the frame
// loop, ended by a host's request to quit as a closed window ends it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/frame_trace.h"
#include "game/game_state.h"
#include "game/program_entry.h"
#include "machine/logical_clock.h"
#include "machine/program_end.h"
#include "tests/game/play_fixture.h"

namespace {

// Plays a key schedule, then asks to quit at a given logical time.
class QuittingHost : public KeyEventsHost {
 public:
  explicit QuittingHost(int64_t quitAtMs) : quitAtMs_(quitAtMs) {}
  void KeyboardPoll() override {
    KeyEventsHost::KeyboardPoll();
    if (LogicalMs() >= quitAtMs_) RequestQuit();
  }

 private:
  int64_t quitAtMs_;
};

// The fields of a trace line this test follows.
struct TraceFrame {
  int lives = 0, hitCountdown = 0, chainEntries = 0, blocks = 0;
};

std::string FieldOf(const std::string& line, const std::string& key) {
  const size_t start = line.find(" " + key + "=");
  if (start == std::string::npos) return "";
  const size_t value = start + key.size() + 2;
  return line.substr(value, line.find(' ', value) - value);
}

std::vector<TraceFrame> ReadTrace(const std::string& path) {
  std::ifstream file(path);
  std::vector<TraceFrame> frames;
  for (std::string line; std::getline(file, line);) {
    TraceFrame frame;
    frame.lives = std::stoi(FieldOf(line, "lives"));
    frame.hitCountdown = std::stoi(FieldOf(line, "hc"));
    const std::string chain = FieldOf(line, "chain");
    frame.chainEntries =
        chain == "-" ? 0 : static_cast<int>(std::count(chain.begin(), chain.end(), ':'));
    const std::string field = FieldOf(line, "field");
    frame.blocks = static_cast<int>(field.size() - std::count(field.begin(), field.end(), '0'));
    frames.push_back(frame);
  }
  return frames;
}

int CountLines(const std::string& path, const std::string& containing) {
  std::ifstream file(path);
  int count = 0;
  for (std::string line; std::getline(file, line);)
    if (line.find(containing) != std::string::npos) ++count;
  return count;
}

TEST(Program, StartsTheFirstLevelFromTheTitleAndEndsWhenAskedToQuit) {
  QuittingHost host(10000);
  StartPlayMachine(&host);
  host.Tap(1000, "Enter");  // "Start Game"
  host.Tap(3000, "Space");  // ends the level-start message
  host.Down(4000, "Right");
  GameSettings.lives = 2;  // RunProgram starts from the start values
  const std::string trace = (std::filesystem::current_path() / "program.trace").string();
  std::string error;
  ASSERT_TRUE(OpenFrameTrace(trace, error)) << error;

  testing::internal::CaptureStdout();
  const int code = RunProgram();
  const std::string printed = testing::internal::GetCapturedStdout();
  CloseFrameTrace();
  StopPlayMachine();

  EXPECT_EQ(code, 0);
  EXPECT_NE(printed.find("Thanks for playing"), std::string::npos) << "ended as Quit ends";
  EXPECT_EQ(GameState.levelNumber, 1);
  EXPECT_EQ(GameState.levelCount, 5);
  EXPECT_EQ(GameState.startMarker, CONTINUE_MARKER);
  // Every frame in level 1 (lost balls take their screens' time), many with the pad turning.
  const int frames = CountLines(trace, "f=");
  EXPECT_GT(frames, 100);
  EXPECT_EQ(CountLines(trace, " lvl=1 "), frames);
  EXPECT_GT(CountLines(trace, " key=77 "), 50);
  EXPECT_EQ(CountLines(trace, "f=1 t="), 1);

  // What happened in play: pad hits, blocks lit, a chain of three cleared, a ball lost.
  const std::vector<TraceFrame> play = ReadTrace(trace);
  bool padHit = false, lit = false, chainCleared = false, ballLost = false;
  for (size_t k = 1; k < play.size(); ++k) {
    padHit |= play[k].hitCountdown == 8;
    lit |= play[k].chainEntries > play[k - 1].chainEntries;
    chainCleared |= play[k - 1].chainEntries == 2 && play[k].chainEntries == 0 &&
                    play[k].blocks == play[k - 1].blocks - 3;
    ballLost |= play[k].lives == play[k - 1].lives - 1;
  }
  EXPECT_TRUE(padHit);
  EXPECT_TRUE(lit);
  EXPECT_TRUE(chainCleared);
  EXPECT_TRUE(ballLost);
}

TEST(Program, AskedToQuitAtTheTitleMenuItEndsBeforeAnyFrame) {
  QuittingHost host(2000);
  StartPlayMachine(&host);
  const std::string trace = (std::filesystem::current_path() / "quit.trace").string();
  std::string error;
  ASSERT_TRUE(OpenFrameTrace(trace, error)) << error;
  testing::internal::CaptureStdout();
  const int code = RunProgram();
  const std::string printed = testing::internal::GetCapturedStdout();
  CloseFrameTrace();
  StopPlayMachine();
  EXPECT_EQ(code, 0);
  EXPECT_NE(printed.find("Thanks for playing"), std::string::npos);
  EXPECT_GE(LogicalMs(), 2000);
  EXPECT_EQ(CountLines(trace, "f="), 0);
  EXPECT_EQ(GameState.levelNumber, 0);
}

}  // namespace
