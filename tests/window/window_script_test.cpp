// Scripts played in the window under Xvfb: the game gives the headless host's shots, trace
// and recording, in the script's time on the wall clock, and ends at the script's quit; the
// player's keys count only after the script's last event, while the window's own keys work
// throughout. Skipped where Xvfb or xdotool is missing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hosts/common/script.h"
#include "tests/support/brakkel_run.h"
#include "tests/support/written_files.h"
#include "tests/window/window_test_reading.h"
#include "tests/window/xvfb_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The title menu, the first level started and its message answered, the pad turned, a shot
// of the title and one of play; @ stands for the subfolder the shots go to, below the folder
// the game is started in.
constexpr const char* PLAY_SCRIPT =
    "# start 43200.00\n"
    "500 shot @title.png\n"
    "600 down Enter\n"
    "650 up Enter\n"
    "1800 down Space\n"
    "1850 up Space\n"
    "2000 down Right\n"
    "2600 up Right\n"
    "2800 shot @play.png\n"
    "3000 quit\n";
constexpr int64_t PLAY_QUIT_MS = 3000;
// A retrace comes every 16.747 ms in play; the run ends at the first poll or retrace at or
// after the quit.
constexpr int64_t FRAME_MS = 17;

std::string WithShotFolder(std::string script, const std::string& folder) {
  for (size_t at = script.find('@'); at != std::string::npos; at = script.find('@', at)) {
    script.replace(at, 1, folder);
  }
  return script;
}

void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

Script ParsedScript(const fs::path& path) {
  std::ifstream in(path);
  Script script;
  std::string error;
  EXPECT_TRUE(ParseScript(in, script, error)) << path << ": " << error;
  return script;
}

std::vector<int64_t> TimesOf(const Script& script, ScriptEvent::Kind kind, const char* keyName) {
  std::vector<int64_t> times;
  const KeyInfo* key = keyName ? FindKeyByName(keyName) : nullptr;
  for (const ScriptEvent& event : script.events) {
    if (event.kind == kind && (key == nullptr || event.key == key->id)) times.push_back(event.ms);
  }
  return times;
}

TEST_F(WindowUnderXvfb, ScriptPlaysAsHeadlessInItsOwnTimeAndEndsAtItsQuit) {
  BrakkelRunFolder run;
  fs::create_directory(run.folder() / "window");
  const fs::path windowScript = run.folder() / "window.txt";
  WriteFile(windowScript, WithShotFolder(PLAY_SCRIPT, "window/"));
  run.Write("headless.txt", WithShotFolder(PLAY_SCRIPT, ""));

  ASSERT_EQ(run.Run("--headless --script headless.txt --data data --trace headless.trace "
                    "--record headless.rec"),
            0)
      << run.err();

  const fs::path windowTrace = run.folder() / "window.trace";
  const fs::path windowRecording = run.folder() / "window.rec";
  const fs::path output = run.folder() / "window.out";
  const auto start = std::chrono::steady_clock::now();
  Child game({BRAKKEL_EXECUTABLE, "--scale", "1", "--script", windowScript.string(), "--data",
              run.data().string(), "--trace", windowTrace.string(), "--record",
              windowRecording.string()},
             display_, output, run.folder());
  ASSERT_GT(game.Pid(), 0);
  ASSERT_EQ(game.Wait(20s), 0) << "the game did not end at the script's quit: " << game.Outcome()
                               << "; its trace so far:\n"
                               << ReadFile(windowTrace);
  const auto wallMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                            start)
          .count();
  RecordProperty("wall_ms", static_cast<int>(wallMs));
  // At a retrace the window has slept until the wall clock reached the logical one.
  EXPECT_GE(wallMs, PLAY_QUIT_MS) << "the script of " << PLAY_QUIT_MS << " ms played in "
                                  << wallMs << " ms of wall clock";

  for (const char* shot : {"title.png", "play.png"}) {
    const std::string headless = run.Read(shot);
    ASSERT_TRUE(IsWholePng(run.folder() / shot)) << shot;
    EXPECT_EQ(run.Read(fs::path("window") / shot), headless) << shot << " differs from headless";
  }
  EXPECT_NE(run.Read("title.png"), run.Read("play.png"));
  const std::string trace = run.Read("headless.trace");
  EXPECT_GT(TracedFrames(run.folder() / "headless.trace"), 30) << "hardly any frames were played";
  EXPECT_EQ(ReadFile(windowTrace), trace) << "the window's frames differ from headless";
  EXPECT_EQ(ReadFile(windowRecording), run.Read("headless.rec"))
      << "the window's recording differs from headless's: its time of day, or the polls that "
         "took the script's keys";

  // The script's quit ended it, not the game's own (which would say its credit line).
  const Script recorded = ParsedScript(windowRecording);
  const std::vector<int64_t> quits = TimesOf(recorded, ScriptEvent::Kind::Quit, nullptr);
  ASSERT_EQ(quits.size(), 1u) << ReadFile(windowRecording);
  EXPECT_GE(quits[0], PLAY_QUIT_MS);
  EXPECT_LT(quits[0], PLAY_QUIT_MS + FRAME_MS);
  EXPECT_EQ(ReadFile(output).find(CREDIT_LINE), std::string::npos) << ReadFile(output);
}

// A script's last events: its last key with its last shot, or a shot that comes after the
// last key (the keyboard still waits for it).
struct LastEvents {
  const char* name;
  int64_t rightUpMs;
  const char* takenBeforeTheTestsKeys;  // as the recording shows it
};
constexpr LastEvents LAST_EVENTS[] = {
    {"KeyAndShotTogether", 4300, "down Right"},
    {"ShotAfterTheLastKey", 1000, "up Right"},
};

void PrintTo(const LastEvents& last, std::ostream* out) { *out << last.name; }

class PlayersKeys : public WindowUnderXvfb, public ::testing::WithParamInterface<LastEvents> {};

TEST_P(PlayersKeys, CountOnlyAfterTheScriptsLastEvent) {
  const LastEvents& last = GetParam();
  const fs::path data = folder_ / "window";
  const fs::path recording = folder_ / "recording.txt";
  const fs::path keyLog = data / "probe-keys.log";
  const fs::path lastShot = folder_ / "last.png";
  const fs::path screenshot = data / "brakkel-001.png";
  // Right held by the script, across a loss of the window's focus when it is held until the
  // last events; the last shot is written in the folder the probe is started in.
  constexpr int64_t LAST_MS = 4300;
  const fs::path script = folder_ / "script.txt";
  WriteFile(script, "300 down Right\n" + std::to_string(last.rightUpMs) + " up Right\n" +
                        std::to_string(LAST_MS) + " shot last.png\n");
  Child probe({WINDOW_PROBE_PATH, "--scale", "1", "--script", script.string(), "--record",
               recording.string(), "--data", data.string()},
              display_, {}, folder_);
  ASSERT_GT(probe.Pid(), 0);
  ASSERT_TRUE(FocusBrakkelWindow(probe));
  ASSERT_TRUE(WaitFor(std::string("the script's \"") + last.takenBeforeTheTestsKeys +
                          "\" in the recording",
                      probe, 10s,
                      [&] { return RecordedCount(recording, last.takenBeforeTheTestsKeys) == 1; },
                      [&] { return WrittenSoFar(recording); }));
  const std::string root = RootWindow();
  ASSERT_FALSE(root.empty());
  // The focus goes and comes back; then A, which must not reach the probe, and PrintScreen,
  // the window's own key, handled after A: its screenshot shows that A has been seen.
  ASSERT_EQ(Xdotool({"windowfocus", root}), 0);
  ASSERT_EQ(Xdotool({"windowfocus", "--sync", window_, "key", "a", "key", "Print"}), 0);
  ASSERT_TRUE(WaitFor("PrintScreen's screenshot while the script plays", probe, 10s,
                      [&] { return IsWholePng(screenshot); },
                      [&] { return WrittenSoFar(recording); }));
  ASSERT_FALSE(fs::exists(lastShot))
      << "the script's last shot (" << LAST_MS << " ms) was written before the test's keys "
      << "were handled, so they tell nothing about the script's time";

  ASSERT_TRUE(WaitFor("the script's last event, its shot at " + std::to_string(LAST_MS) + " ms",
                      probe, 15s, [&] { return IsWholePng(lastShot); },
                      [&] { return WrittenSoFar(recording); }));
  ASSERT_TRUE(TapAndWaitUntilTaken(probe, "b", "B", recording));
  ASSERT_EQ(Xdotool({"key", "Escape"}), 0);
  ASSERT_EQ(probe.Wait(10s), 0) << "the probe did not end on Esc: " << probe.Outcome();

  const Script recorded = ParsedScript(recording);
  EXPECT_EQ(DownKeyNames(recorded), (std::vector<std::string>{"Right", "B", "Esc"}))
      << WrittenSoFar(recording);
  // The lost focus left the script's Right alone.
  const std::vector<int64_t> rightUps = TimesOf(recorded, ScriptEvent::Kind::Up, "Right");
  ASSERT_EQ(rightUps.size(), 1u) << WrittenSoFar(recording);
  EXPECT_GE(rightUps[0], last.rightUpMs) << WrittenSoFar(recording);
  const std::string keys = ReadFile(keyLog);
  EXPECT_EQ(CountKeystrokes(keys, "61"), 0) << "A reached the probe during the script:\n" << keys;
  EXPECT_EQ(CountKeystrokes(keys, "62"), 1) << keys;
}

INSTANTIATE_TEST_SUITE_P(ScriptsLastEvents, PlayersKeys, ::testing::ValuesIn(LAST_EVENTS),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
