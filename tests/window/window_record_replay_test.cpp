// The window host under Xvfb, driven by real key presses (XTEST, through xdotool): a run
// recorded in the window replays headless with every key taken at the same logical time;
// Alt+Enter and PrintScreen stay with the host; SIGTERM and Ctrl+C end the run cleanly; the
// keypad's Enter is Enter; and the game itself, played in the window, replays headless frame
// for frame.
// Skipped where Xvfb or xdotool is missing.
#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hosts/common/script.h"
#include "tests/support/written_files.h"
#include "tests/window/window_test_reading.h"
#include "tests/window/xvfb_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The keystrokes a key held from downMs to upMs (logical, as the recording has them) gives
// the probe: one, and a repeat at 500 ms and then every 10000/109 ms. The machine makes the
// repeats at the probe's polls, once a frame, so the last poll before the release may be up
// to a frame (and a millisecond of rounding) short of it.
std::pair<int, int> KeystrokesForHold(int64_t downMs, int64_t upMs) {
  auto repeatsBy = [](int64_t heldMs) -> int {
    return heldMs < 500 ? 0 : static_cast<int>((heldMs - 500) * 109 / 10000 + 1);
  };
  const int64_t held = upMs - downMs;
  return {1 + repeatsBy(held - 19), 1 + repeatsBy(held + 1)};
}

// The range of keystrokes the recording's hold of a key (its first press) allows.
std::pair<int, int> RecordedKeystrokes(const Script& script, const std::string& name) {
  const KeyId key = FindKeyByName(name)->id;
  int64_t down = -1;
  for (const ScriptEvent& event : script.events) {
    if (event.key != key) continue;
    if (event.kind == ScriptEvent::Kind::Down && down < 0) down = event.ms;
    if (event.kind == ScriptEvent::Kind::Up && down >= 0) return KeystrokesForHold(down, event.ms);
  }
  return {-1, -1};
}

TEST_F(WindowUnderXvfb, RecordingReplaysHeadlessWithEveryKeyAtTheSameLogicalTime) {
  const fs::path recording = folder_ / "recording.txt";
  const fs::path keyLog = folder_ / "window" / "probe-keys.log";
  Child probe({WINDOW_PROBE_PATH, "--scale", "1", "--record", recording.string(), "--data",
               (folder_ / "window").string()},
              display_);
  ASSERT_GT(probe.Pid(), 0);
  ASSERT_TRUE(FocusBrakkelWindow(probe));
  // A tap, typed letters with Shift, a held key that the machine repeats, a menu's wait,
  // Alt+Enter twice (full screen and back), two screenshots, and Esc to end.
  ASSERT_TRUE(TapAndWaitUntilTaken(probe, "Right", "Right", recording));
  ASSERT_EQ(Xdotool({"key", "a", "key", "shift+b", "keydown", "Left"}), 0);
  // Left is held until the machine has repeated it five times (867 ms by the probe's clock,
  // which never runs ahead of the wall clock), past the X server's own autorepeat delay
  // (660 ms), so that the window's repeats come too and must be dropped. How long it really
  // was does not matter: the counts are checked against the recorded times.
  ASSERT_TRUE(WaitFor(
      "the machine's repeats of the held Left (six Left keystrokes in the probe's log)", probe,
      10s, [&] { return CountKeystrokes(ReadFile(keyLog), "00 4b") >= 6; },
      [&] { return ReadFile(keyLog); }));
  ASSERT_EQ(Xdotool({"keyup", "Left", "key", "space", "key", "Down", "key", "alt+Return", "key",
                     "alt+Return", "key", "Print", "key", "Print", "key", "Escape"}),
            0);
  // The host takes PrintScreen as it comes, before the Esc behind it reaches the probe.
  ASSERT_EQ(probe.Wait(10s), 0) << "the probe did not end on Esc: " << probe.Outcome();

  std::ifstream in(recording);
  Script script;
  std::string error;
  ASSERT_TRUE(ParseScript(in, script, error)) << error;
  // The keys the game took, once each (the window's own repeats never reach it), without the
  // host's Enter and PrintScreen.
  const std::vector<std::string> expectedDowns = {"Right", "A",    "LShift", "B",   "Left",
                                                  "Space", "Down", "Alt",    "Alt", "Esc"};
  EXPECT_EQ(DownKeyNames(script), expectedDowns) << WrittenSoFar(recording);

  const std::string windowLog = ReadFile(keyLog);
  // Each key's keystrokes against what its recorded hold allows: one for a tap.
  const std::pair<const char*, const char*> keys[] = {
      {"Right", "00 4d"}, {"A", "61"},     {"B", "42"},
      {"Left", "00 4b"},  {"Space", "20"}, {"Down", "00 50"},  // Down: taken by the menu's wait
  };
  for (const auto& [name, bytes] : keys) {
    const auto [least, most] = RecordedKeystrokes(script, name);
    const int count = CountKeystrokes(windowLog, bytes);
    EXPECT_TRUE(count >= least && count <= most)
        << name << ": " << count << " keystrokes, its recorded hold allows " << least << " to "
        << most;
  }
  EXPECT_EQ(CountKeystrokes(windowLog, "0d"), 0);  // no Enter from Alt+Enter
  EXPECT_EQ(CountKeystrokes(windowLog, "1b"), 1);  // Esc

  EXPECT_TRUE(IsPng(folder_ / "window" / "brakkel-001.png"));
  EXPECT_TRUE(IsPng(folder_ / "window" / "brakkel-002.png"));
  EXPECT_FALSE(fs::exists(folder_ / "window" / "brakkel-003.png"));

  Child replay({WINDOW_PROBE_PATH, "--headless", "--script", recording.string(), "--data",
                (folder_ / "replay").string()},
               display_);
  ASSERT_EQ(replay.Wait(20s), 0) << replay.Outcome();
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

int Screenshots(const fs::path& folder) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    count += name.rfind("brakkel-", 0) == 0 && entry.path().extension() == ".png";
  }
  return count;
}

std::string ScreenshotName(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "brakkel-%03d.png", number);
  return name;
}

// PrintScreen with no room for the picture (a limit on file sizes in the probe: the PNG's
// palette alone is 768 bytes) ends the run with exit code 1 and leaves no screenshot, neither
// the name it claimed nor a temporary.
TEST_F(WindowUnderXvfb, AScreenshotThatCannotBeWrittenEndsTheRunAndLeavesNoFile) {
  const fs::path data = folder_ / "window";
  std::optional<Child> probe;
  {
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = 512;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    probe.emplace(std::vector<std::string>{WINDOW_PROBE_PATH, "--data", data.string()}, display_);
    setrlimit(RLIMIT_FSIZE, &saved);
  }
  ASSERT_GT(probe->Pid(), 0);
  ASSERT_TRUE(FocusBrakkelWindow(*probe));
  ASSERT_EQ(Xdotool({"key", "Print"}), 0);
  EXPECT_EQ(probe->Wait(10s), 1) << probe->Outcome();
  EXPECT_EQ(Screenshots(data), 0);
  EXPECT_EQ(TemporariesBeside(data / ScreenshotName(1)), std::vector<fs::path>{});
}

TEST_F(WindowUnderXvfb, StopReportIsShownInTextModeAndWaitsForAKeyThenFails) {
  const fs::path data = folder_ / "window";
  Child probe({WINDOW_PROBE_PATH, "--data", data.string()}, display_);
  ASSERT_GT(probe.Pid(), 0);
  ASSERT_TRUE(FocusBrakkelWindow(probe));
  ASSERT_EQ(Xdotool({"key", "f"}), 0);
  // PrintScreen saves what the window shows; until the report has reached the window that is
  // the probe's own picture, so a screenshot is taken again until one shows the text screen.
  std::string sizes;
  ASSERT_TRUE(WaitFor(
      "a screenshot of the stop report's 80 x 25 text screen (640 x 200)", probe, 15s,
      [&] {
        const fs::path shot = data / ScreenshotName(Screenshots(data) + 1);
        if (Xdotool({"key", "Print"}) != 0) return false;
        if (!WaitFor("screenshot " + shot.filename().string(), probe, 5s,
                     [&] { return IsWholePng(shot); }, [] { return std::string(); })) {
          sizes += " (none written)";
          return false;
        }
        const auto [width, height] = PngSize(shot);
        sizes += " " + std::to_string(width) + "x" + std::to_string(height);
        return width == 640 && height == 200;
      },
      [&] { return "screenshots of" + sizes; }));
  // The report stays up until a key comes: the program has not ended yet.
  EXPECT_TRUE(probe.Running()) << probe.Outcome();
  ASSERT_EQ(Xdotool({"key", "space"}), 0);
  EXPECT_EQ(probe.Wait(10s), 1) << probe.Outcome();  // a failure does not end as a success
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
  const std::string root = RootWindow();
  ASSERT_FALSE(root.empty());
  ASSERT_EQ(Xdotool({"keydown", "Right"}), 0);
  ASSERT_TRUE(WaitFor("the probe to take Right's press", probe, 10s,
                      [&] { return RecordedCount(recording, "down Right") == 1; },
                      [&] { return WrittenSoFar(recording); }));
  ASSERT_EQ(Xdotool({"windowfocus", root}), 0);
  ASSERT_TRUE(WaitFor("the lost focus to release Right", probe, 10s,
                      [&] { return RecordedCount(recording, "up Right") == 1; },
                      [&] { return WrittenSoFar(recording); }));
  ASSERT_EQ(Xdotool({"windowfocus", "--sync", window_, "key", "Escape", "keyup", "Right"}), 0);
  ASSERT_EQ(probe.Wait(10s), 0) << probe.Outcome();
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
  EXPECT_TRUE(releasedBeforeEsc) << WrittenSoFar(recording);
}

// How many frames of a trace have this field (" key=77 ").
int FramesWith(const fs::path& trace, const std::string& field) {
  int count = 0;
  for (const std::string& line : LinesOf(ReadFile(trace))) count += line.find(field) != std::string::npos;
  return count;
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
  // Start a game, answer the level's message, turn the pad both ways, brighten, play on
  // (answering a lost ball's message) for a second of frames, and go back to the title menu.
  ASSERT_TRUE(TapAndWaitUntilTaken(game, "Return", "Enter", recording));
  ASSERT_TRUE(AnswerMessageUntilPlay(game, windowTrace, recording));
  // Each way for half a second of frames; how many exactly does not matter: the replay must
  // follow whatever the window took.
  for (const auto& [key, code] : {std::pair{"Right", 77}, std::pair{"Left", 75}}) {
    const std::string field = " key=" + std::to_string(code) + " ";
    const int before = FramesWith(windowTrace, field);
    ASSERT_EQ(Xdotool({"keydown", key}), 0);
    ASSERT_TRUE(WaitFor(
        std::string("30 frames that act on ") + key + " (" + field + "in the trace)", game, 10s,
        [&] { return FramesWith(windowTrace, field) >= before + 30; },
        [&] { return ReadFile(windowTrace); }));
    ASSERT_EQ(Xdotool({"keyup", key}), 0);
  }
  ASSERT_TRUE(TapAndWaitUntilTaken(game, "F12", "F12", recording));
  // Frames stop while a lost ball's message waits; Space answers it (in play it does nothing).
  constexpr int FRAMES = 60;
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (!WaitFor("a second of frames", game, 1s,
                  [&] { return TracedFrames(windowTrace) >= FRAMES; }, [] { return ""; })) {
    ASSERT_LT(std::chrono::steady_clock::now(), until)
        << "waited 20 s for " << FRAMES << " frames; the trace has "
        << TracedFrames(windowTrace) << "; " << game.Outcome();
    ASSERT_TRUE(AnswerMessageUntilPlay(game, windowTrace, recording));
  }
  // In play Esc leads to the title menu, whose first poll takes the release.
  ASSERT_TRUE(TapAndWaitUntilTaken(game, "Escape", "Esc", recording));
  ASSERT_EQ(kill(game.Pid(), SIGTERM), 0);
  ASSERT_EQ(game.Wait(10s), 0) << game.Outcome();

  Child replay({BRAKKEL_PATH, "--headless", "--script", recording.string(), "--data",
                BRAKKEL_RUN_DIR, "--trace", replayTrace.string()},
               display_);
  ASSERT_EQ(replay.Wait(20s), 0) << replay.Outcome();
  const std::vector<std::string> played = LinesOf(ReadFile(windowTrace));
  EXPECT_GE(played.size(), static_cast<size_t>(FRAMES)) << "hardly any frames were played";
  EXPECT_EQ(LinesOf(ReadFile(replayTrace)), played);
}

// The keypad's Enter on the title chooses Start Game as Enter does: the window then shows the
// level's message as a headless run shows it after Enter, byte for byte.
TEST_F(WindowUnderXvfb, KeypadEnterOnTheTitleOpensWhatEnterOpens) {
  const fs::path headless = folder_ / "replay";
  {
    std::ofstream(headless / "script.txt") << "1000 down Enter\n1040 up Enter\n"
                                              "3000 shot level.png\n3100 quit\n";
  }
  Child run({BRAKKEL_PATH, "--headless", "--script", "script.txt", "--data", BRAKKEL_RUN_DIR},
            display_, {}, headless);
  ASSERT_EQ(run.Wait(20s), 0) << run.Outcome();
  const std::string level = ReadFile(headless / "level.png");
  ASSERT_TRUE(IsWholePng(headless / "level.png"));

  // The window's screenshots go to the folder of the game's files: a copy of them here.
  const fs::path recording = folder_ / "recording.txt";
  const fs::path shots = folder_ / "window";
  fs::copy(BRAKKEL_RUN_DIR, shots);
  Child game({BRAKKEL_PATH, "--scale", "1", "--data", shots.string(), "--record",
              recording.string()},
             display_);
  ASSERT_GT(game.Pid(), 0);
  ASSERT_TRUE(FocusBrakkelWindow(game));
  ASSERT_TRUE(TapAndWaitUntilTaken(game, "KP_Enter", "Enter", recording));
  // The message comes up over some frames: PrintScreen again until a shot shows all of it.
  int taken = 0;
  std::string last = "none";
  ASSERT_TRUE(WaitFor(
      "a screenshot of the window equal to the headless level message", game, 15s,
      [&] {
        const fs::path shot = shots / ScreenshotName(taken + 1);
        if (Xdotool({"key", "Print"}) != 0) return false;
        ++taken;
        if (!WaitFor("screenshot " + shot.filename().string(), game, 5s,
                     [&] { return IsWholePng(shot); }, [] { return std::string(); })) {
          last = "none written";
          return false;
        }
        const std::string bytes = ReadFile(shot);
        last = std::to_string(bytes.size()) + " bytes, not the headless shot's " +
               std::to_string(level.size());
        if (bytes.size() == level.size()) last += " (other bytes)";
        return bytes == level;
      },
      [&] { return std::to_string(taken) + " screenshots, the last " + last; }));
  ASSERT_EQ(kill(game.Pid(), SIGTERM), 0);
  ASSERT_EQ(game.Wait(10s), 0) << game.Outcome();
  std::ifstream in(recording);
  Script script;
  std::string error;
  ASSERT_TRUE(ParseScript(in, script, error)) << error;
  EXPECT_EQ(DownKeyNames(script), std::vector<std::string>{"Enter"}) << WrittenSoFar(recording);
}

class QuitSignal : public WindowUnderXvfb, public ::testing::WithParamInterface<int> {};

TEST_P(QuitSignal, EndsTheRunCleanlyWithTheRecordingComplete) {
  const fs::path recording = folder_ / "recording.txt";
  Child probe(
      {WINDOW_PROBE_PATH, "--record", recording.string(), "--data", (folder_ / "window").string()},
      display_);
  ASSERT_GT(probe.Pid(), 0);
  ASSERT_TRUE(FocusBrakkelWindow(probe));
  ASSERT_TRUE(TapAndWaitUntilTaken(probe, "a", "A", recording));
  ASSERT_EQ(kill(probe.Pid(), GetParam()), 0);
  EXPECT_EQ(probe.Wait(10s), 0) << probe.Outcome();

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
