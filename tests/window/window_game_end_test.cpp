// The game in its window, ended from outside in the title menu, in a level's message wait
// and in play: by SIGTERM, by Ctrl+C (SIGINT) and by the window closed as a window manager
// closes it. Each ends as Quit does: the credit line, exit code 0, the recording and the
// trace whole, the game's files untouched. Skipped where Xvfb or xdotool is missing.
#include <signal.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "hosts/common/script.h"
#include "tests/support/brakkel_run.h"
#include "tests/support/run_folder_state.h"
#include "tests/window/xvfb_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Stage {
  const char* name;
  std::vector<std::string> keys;  // xdotool commands, typed once the window has the focus
  bool framesPlayed;              // whether the trace has frames when the end comes
};

const Stage STAGES[] = {
    {"TitleMenu", {"sleep", "0.5"}, false},
    {"LevelMessage", {"sleep", "0.5", "key", "Return", "sleep", "0.8"}, false},
    // Right is still held when the end comes.
    {"Play",
     {"sleep", "0.5", "key", "Return", "sleep", "0.8", "key", "space", "sleep", "0.3", "keydown",
      "Right", "sleep", "0.5"},
     true},
};

enum class Ending { Sigterm, CtrlC, WindowClosed };
const char* NameOf(Ending ending) {
  switch (ending) {
    case Ending::Sigterm: return "SIGTERM";
    case Ending::CtrlC: return "SIGINT";
    case Ending::WindowClosed: return "WindowClosed";
  }
  return "?";
}

class GameEndedFromOutside : public WindowUnderXvfb,
                             public ::testing::WithParamInterface<std::tuple<int, Ending>> {};

TEST_P(GameEndedFromOutside, EndsAsQuitDoesWithNothingLost) {
  const Stage& stage = STAGES[std::get<0>(GetParam())];
  const Ending ending = std::get<1>(GetParam());
  BrakkelRunFolder run;
  const FolderState before = StateOf(run.data());
  const fs::path recording = folder_ / "recording.txt";
  const fs::path trace = folder_ / "trace.txt";
  const fs::path output = folder_ / "out.txt";
  Child game({BRAKKEL_EXECUTABLE, "--scale", "1", "--data", run.data().string(), "--record",
              recording.string(), "--trace", trace.string()},
             display_, output);
  ASSERT_GT(game.Pid(), 0);
  ASSERT_TRUE(FocusBrakkelWindow(game));
  ASSERT_EQ(Xdotool(stage.keys), 0);

  switch (ending) {
    case Ending::Sigterm: ASSERT_EQ(kill(game.Pid(), SIGTERM), 0); break;
    case Ending::CtrlC: ASSERT_EQ(kill(game.Pid(), SIGINT), 0); break;
    case Ending::WindowClosed:
      ASSERT_EQ(RunCommand({CLOSE_WINDOW_PATH, window_}, display_), 0);
      break;
  }
  ASSERT_EQ(game.Wait(10s), 0) << "the game did not end as Quit ends";

  EXPECT_NE(ReadFile(output).find(CREDIT_LINE), std::string::npos) << ReadFile(output);
  EXPECT_EQ(Differences(before, StateOf(run.data())), "");

  std::ifstream in(recording);
  Script script;
  std::string error;
  ASSERT_TRUE(ParseScript(in, script, error)) << error;
  ASSERT_FALSE(script.events.empty());
  EXPECT_EQ(script.events.back().kind, ScriptEvent::Kind::Quit) << "the recording is cut short";

  const std::string traced = ReadFile(trace);
  EXPECT_EQ(TraceFault(traced), "");
  const size_t frames = ParseTrace(traced).size();
  EXPECT_EQ(frames != 0, stage.framesPlayed) << frames << " frames";
}

INSTANTIATE_TEST_SUITE_P(
    StagesAndEndings, GameEndedFromOutside,
    ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(STAGES))),
                       ::testing::Values(Ending::Sigterm, Ending::CtrlC, Ending::WindowClosed)),
    [](const auto& info) {
      return std::string(STAGES[std::get<0>(info.param)].name) + "_" +
             NameOf(std::get<1>(info.param));
    });

}  // namespace
