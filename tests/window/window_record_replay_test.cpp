// The window host under Xvfb, driven by real key presses (XTEST, through xdotool): a run
// recorded in the window replays headless with every key taken at the same logical time;
// Alt+Enter and PrintScreen stay with the host; SIGTERM and Ctrl+C end the run cleanly; and
// the game itself, played in the window, replays headless frame for frame.
// Skipped where Xvfb or xdotool is missing.
#include <signal.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "hosts/common/script.h"
#include "tests/window/xvfb_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// How many logged keystrokes were exactly these bytes ("00 4b", "61").
int CountKeystrokes(const std::string& log, const std::string& bytes) {
  int count = 0;
  for (const std::string& line : LinesOf(log)) {
    const size_t at = line.find(" key ");
    if (at != std::string::npos && line.substr(at + 5) == bytes) ++count;
  }
  return count;
}

std::vector<std::string> DownKeyNames(const Script& script) {
  std::vector<std::string> names;
  for (const ScriptEvent& event : script.events) {
    if (event.kind != ScriptEvent::Kind::Down) continue;
    const KeyInfo* key = FindKeyById(event.key);
    names.push_back(key ? key->name : "?");
  }
  return names;
}

bool IsPng(const fs::path& path) {
  return ReadFile(path).substr(0, 8) == std::string("\x89PNG\r\n\x1a\n", 8);
}

TEST_F(WindowUnderXvfb, RecordingReplaysHeadlessWithEveryKeyAtTheSameLogicalTime) {
  const fs::path recording = folder_ / "recording.txt";
  Child probe({WINDOW_PROBE_PATH, "--scale", "1", "--record", recording.string(), "--data",
               (folder_ / "window").string()},
              display_);
  ASSERT_GT(probe.Pid(), 0);
  ASSERT_TRUE(FocusBrakkelWindow(probe));
  // A tap, typed letters with Shift, a held key that the machine repeats, a menu's wait,
  // Alt+Enter twice (full screen and back), two screenshots, and Esc to end.
  ASSERT_EQ(
      Xdotool({"keydown", "Right",      "sleep",   "0.3",     "keyup",      "Right", "key",
               "a",       "key",        "shift+b", "keydown", "Left",       "sleep", "0.8",
               "keyup",   "Left",       "key",     "space",   "sleep",      "0.2",   "key",
               "Down",    "sleep",      "0.2",     "key",     "alt+Return", "sleep", "0.3",
               "key",     "alt+Return", "sleep",   "0.3",     "key",        "Print", "sleep",
               "0.1",     "key",        "Print",   "sleep",   "0.2",        "key",   "Escape"}),
      0);
  ASSERT_EQ(probe.Wait(10s), 0) << "the probe did not end on Esc";

  std::ifstream in(recording);
  Script script;
  std::string error;
  ASSERT_TRUE(ParseScript(in, script, error)) << error;
  // The keys the game took, once each (the window's own repeats never reach it), without the
  // host's Enter and PrintScreen.
  const std::vector<std::string> expectedDowns = {"Right", "A",    "LShift", "B",   "Left",
                                                  "Space", "Down", "Alt",    "Alt", "Esc"};
  EXPECT_EQ(DownKeyNames(script), expectedDowns);

  const std::string windowLog = ReadFile(folder_ / "window" / "probe-keys.log");
  EXPECT_EQ(CountKeystrokes(windowLog, "00 4d"), 1);  // Right
  EXPECT_EQ(CountKeystrokes(windowLog, "61"), 1);     // a
  EXPECT_EQ(CountKeystrokes(windowLog, "42"), 1);     // B
  EXPECT_GE(CountKeystrokes(windowLog, "00 4b"), 3);  // Left, held: repeats after 500 ms
  EXPECT_EQ(CountKeystrokes(windowLog, "20"), 1);     // Space
  EXPECT_EQ(CountKeystrokes(windowLog, "00 50"), 1);  // Down, taken by the menu's wait
  EXPECT_EQ(CountKeystrokes(windowLog, "0d"), 0);     // no Enter from Alt+Enter
  EXPECT_EQ(CountKeystrokes(windowLog, "1b"), 1);     // Esc

  EXPECT_TRUE(IsPng(folder_ / "window" / "brakkel-001.png"));
  EXPECT_TRUE(IsPng(folder_ / "window" / "brakkel-002.png"));
  EXPECT_FALSE(fs::exists(folder_ / "window" / "brakkel-003.png"));

  Child replay({WINDOW_PROBE_PATH, "--headless", "--script", recording.string(), "--data",
                (folder_ / "replay").string()},
               display_);
  ASSERT_EQ(replay.Wait(30s), 0);
  const std::string replayLog = ReadFile(folder_ / "replay" / "probe-keys.log");
  EXPECT_EQ(LinesOf(replayLog), LinesOf(windowLog));
}

// Width and height from a PNG's header.
std::pair<uint32_t, uint32_t> PngSize(const fs::path& path) {
  const std::string bytes = ReadFile(path);
  if (bytes.size() < 24) return {0, 0};
  auto word = [&](size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
  };
  return {word(16), word(20)};
}

TEST_F(WindowUnderXvfb, StopReportIsShownInTextModeAndWaitsForAKeyThenFails) {
  Child probe({WINDOW_PROBE_PATH, "--data", (folder_ / "window").string()}, display_);
  ASSERT_GT(probe.Pid(), 0);
  ASSERT_TRUE(FocusBrakkelWindow(probe));
  ASSERT_EQ(Xdotool({"key", "f", "sleep", "0.5", "key", "Print", "sleep", "0.5"}), 0);
  // The report stays up until a key comes: the program has not ended yet.
  EXPECT_EQ(probe.Wait(100ms), -1);
  const fs::path shot = folder_ / "window" / "brakkel-001.png";
  ASSERT_TRUE(IsPng(shot));
  EXPECT_EQ(PngSize(shot), std::make_pair(640u, 200u));  // the 80 x 25 text screen
  ASSERT_EQ(Xdotool({"key", "space"}), 0);
  EXPECT_EQ(probe.Wait(10s), 1);  // a failure does not end as a success
}

TEST_F(WindowUnderXvfb, LosingFocusReleasesHeldKeys) {
  const fs::path recording = folder_ / "recording.txt";
  Child probe(
      {WINDOW_PROBE_PATH, "--record", recording.string(), "--data", (folder_ / "window").string()},
      display_);
  ASSERT_GT(probe.Pid(), 0);
  ASSERT_TRUE(FocusBrakkelWindow(probe));
  // Right stays down on the keyboard until after Esc; meanwhile the focus goes to the root
  // window and comes back.
  ASSERT_EQ(Xdotool({"keydown", "Right", "sleep", "0.2", "windowfocus", RootWindow(), "sleep",
                     "0.3", "windowfocus", "--sync", window_, "sleep", "0.2", "key", "Escape",
                     "keyup", "Right"}),
            0);
  ASSERT_EQ(probe.Wait(10s), 0);
  std::ifstream in(recording);
  Script script;
  std::string error;
  ASSERT_TRUE(ParseScript(in, script, error)) << error;
  const KeyId right = FindKeyByName("Right")->id;
  const KeyId esc = FindKeyByName("Esc")->id;
  bool rightDown = false, releasedBeforeEsc = false;
  for (const ScriptEvent& event : script.events) {
    if (event.key == esc) break;
    if (event.key != right) continue;
    if (event.kind == ScriptEvent::Kind::Down) rightDown = true;
    if (event.kind == ScriptEvent::Kind::Up && rightDown) releasedBeforeEsc = true;
  }
  EXPECT_TRUE(releasedBeforeEsc) << ReadFile(recording);
}

TEST_F(WindowUnderXvfb, GameRecordedInTheWindowReplaysHeadlessFrameForFrame) {
  const fs::path recording = folder_ / "recording.txt";
  const fs::path windowTrace = folder_ / "window.trace";
  const fs::path replayTrace = folder_ / "replay.trace";
  Child game({BRAKKEL_PATH, "--scale", "1", "--data", BRAKKEL_RUN_DIR, "--record",
              recording.string(), "--trace", windowTrace.string()},
             display_);
  ASSERT_GT(game.Pid(), 0);
  ASSERT_TRUE(FocusBrakkelWindow(game));
  // Start a game, answer the level's message, turn the pad both ways, brighten, answer
  // whatever message comes next, and go back to the title menu.
  ASSERT_EQ(Xdotool({"sleep", "0.5",   "key",     "Return",  "sleep", "1.0",   "key",
                     "space", "sleep", "0.3",     "keydown", "Right", "sleep", "0.6",
                     "keyup", "Right", "keydown", "Left",    "sleep", "0.6",   "keyup",
                     "Left",  "key",   "F12",     "sleep",   "1.5",   "key",   "space",
                     "sleep", "0.5",   "key",     "Escape",  "sleep", "0.5"}),
            0);
  ASSERT_EQ(kill(game.Pid(), SIGTERM), 0);
  ASSERT_EQ(game.Wait(10s), 0);

  Child replay({BRAKKEL_PATH, "--headless", "--script", recording.string(), "--data",
                BRAKKEL_RUN_DIR, "--trace", replayTrace.string()},
               display_);
  ASSERT_EQ(replay.Wait(60s), 0);
  const std::vector<std::string> played = LinesOf(ReadFile(windowTrace));
  EXPECT_GE(played.size(), 60u) << "hardly any frames were played";
  EXPECT_EQ(LinesOf(ReadFile(replayTrace)), played);
}

class QuitSignal : public WindowUnderXvfb, public ::testing::WithParamInterface<int> {};

TEST_P(QuitSignal, EndsTheRunCleanlyWithTheRecordingComplete) {
  const fs::path recording = folder_ / "recording.txt";
  Child probe(
      {WINDOW_PROBE_PATH, "--record", recording.string(), "--data", (folder_ / "window").string()},
      display_);
  ASSERT_GT(probe.Pid(), 0);
  ASSERT_TRUE(FocusBrakkelWindow(probe));
  ASSERT_EQ(Xdotool({"key", "a", "sleep", "0.2"}), 0);
  ASSERT_EQ(kill(probe.Pid(), GetParam()), 0);
  EXPECT_EQ(probe.Wait(10s), 0);

  std::ifstream in(recording);
  Script script;
  std::string error;
  ASSERT_TRUE(ParseScript(in, script, error)) << error;
  EXPECT_EQ(DownKeyNames(script), std::vector<std::string>{"A"});
  EXPECT_EQ(CountKeystrokes(ReadFile(folder_ / "window" / "probe-keys.log"), "61"), 1);
}

INSTANTIATE_TEST_SUITE_P(TermAndCtrlC, QuitSignal, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) {
                           return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

}  // namespace
