// The game in its window, ended from outside in the title menu, in a level's message wait,
// in play and while a script plays: by SIGTERM, by Ctrl+C (SIGINT) and by the window closed
// as a window manager closes it. Each ends as Quit does: the credit line, exit code 0, the
// recording and the trace whole, the game's files untouched. Skipped where Xvfb or xdotool is
// missing.
#include <signal.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "hosts/common/script.h"
#include "tests/support/brakkel_run.h"
#include "tests/support/run_folder_state.h"
#include "tests/support/written_files.h"
#include "tests/window/xvfb_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

enum class StageId { TitleMenu, LevelMessage, Play, ScriptPlaying };

struct Stage {
  const char* name;
  StageId id;
  bool framesPlayed;  // whether the trace has frames when the end comes
};

const Stage STAGES[] = {
    {"TitleMenu", StageId::TitleMenu, false},
    {"LevelMessage", StageId::LevelMessage, false},
    {"Play", StageId::Play, true},
    {"ScriptPlaying", StageId::ScriptPlaying, false},
};

// Into a level's message, with a minute of the script still to come.
constexpr const char* LONG_SCRIPT = "300 down Enter\n350 up Enter\n60000 quit\n";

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
  std::vector<std::string> arguments = {BRAKKEL_EXECUTABLE, "--scale", "1", "--data",
                                        run.data().string(), "--record", recording.string(),
                                        "--trace", trace.string()};
  if (stage.id == StageId::ScriptPlaying) {
    run.Write("script.txt", LONG_SCRIPT);
    arguments.insert(arguments.end(), {"--script", (run.folder() / "script.txt").string()});
  }
  Child game(arguments, display_, output);
  ASSERT_GT(game.Pid(), 0);
  ASSERT_TRUE(FocusBrakkelWindow(game));
  switch (stage.id) {
    case StageId::TitleMenu:
      // The program's first keyboard poll is the title menu's, which ignores A.
      ASSERT_TRUE(TapAndWaitUntilTaken(game, "a", "A", recording));
      break;
    case StageId::LevelMessage:
      // The menu takes the press and starts the game; the message's wait takes the release.
      ASSERT_TRUE(TapAndWaitUntilTaken(game, "Return", "Enter", recording));
      break;
    case StageId::Play:
      ASSERT_TRUE(TapAndWaitUntilTaken(game, "Return", "Enter", recording));
      ASSERT_TRUE(AnswerMessageUntilPlay(game, trace, recording));
      // Right is still held when the end comes, and a frame has acted on it.
      ASSERT_EQ(Xdotool({"keydown", "Right"}), 0);
      ASSERT_TRUE(WaitFor(
          "a frame that acted on Right (key=77 in the trace)", game, 10s,
          [&] { return ReadFile(trace).find(" key=77 ") != std::string::npos; },
          [&] { return ReadFile(trace); }));
      break;
    case StageId::ScriptPlaying:
      ASSERT_TRUE(WaitFor("the script's Enter to be taken (\"up Enter\" in the recording)", game,
                          10s, [&] { return RecordedCount(recording, "up Enter") == 1; },
                          [&] { return WrittenSoFar(recording); }));
      break;
  }

  switch (ending) {
    case Ending::Sigterm: ASSERT_EQ(kill(game.Pid(), SIGTERM), 0); break;
    case Ending::CtrlC: ASSERT_EQ(kill(game.Pid(), SIGINT), 0); break;
    case Ending::WindowClosed:
      ASSERT_EQ(RunCommand({CLOSE_WINDOW_PATH, window_}, display_), 0);
      break;
  }
  ASSERT_EQ(game.Wait(10s), 0) << "the game did not end as Quit ends: " << game.Outcome();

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
