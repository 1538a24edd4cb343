// The core in Debian's RetroArch under Xvfb: its picture after 300 frames beside the headless
// host's shot of that moment, with run-ahead too; Down and x opening the setup menu as Down and
// Enter do headless; a state saved in play and loaded, in one run and in the next, going on
// with the same frames; Quit ending RetroArch with the credit line in its log; Space RetroArch's
// until Game Focus; a level set as content playing its first level, and a bad one refused with
// its line; and, playing to a real
// audio output, the game paced by the core's silence where vsync fails.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/libretro/core_session.h"
#include "tests/libretro/retroarch_session.h"
#include "tests/libretro/rgb_picture.h"
#include "tests/libretro/test_frontend.h"
#include "tests/libretro/test_sets.h"
#include "tests/support/brakkel_run.h"
#include "tests/support/waits.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The core's frame N in the tests' own frontend, beside the headless host's shot of the
// logical time it parked at.
RgbPicture HeadlessShotOfFrame(int frame) {
  TestFrontend frontend;
  EXPECT_TRUE(frontend.Load());
  const SessionRecord session = RunSession(frontend, {}, frame, {frame});
  std::string error;
  const std::map<int, RgbPicture> shots = HeadlessShots(session, error);
  EXPECT_EQ(shots.size(), 1u) << error;
  return shots.empty() ? RgbPicture{} : shots.begin()->second;
}

RgbPicture ReadShot(const fs::path& path) {
  RgbPicture picture;
  std::string error;
  EXPECT_TRUE(RgbPicture::FromPng(path.string(), picture, error)) << path << ": " << error;
  return picture;
}

// The trace's lines without their frame numbers (a load goes back in the game, not in the
// trace's count of lines).
std::vector<std::string> TraceLines(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line.substr(line.find(' ') + 1));
  return lines;
}

int64_t TraceMs(const std::string& line) {
  return std::stoll(line.substr(2, line.find(' ') - 2));  // "t=..."
}

// The logical time of the trace's last whole line, -1 while it has none.
int64_t LastTraceMs(const fs::path& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = in.tellg();
  if (size <= 0) return -1;
  const std::streamoff tail = std::min<std::streamoff>(size, 4096);
  in.seekg(size - tail);
  std::string text(static_cast<size_t>(tail), '\0');
  in.read(text.data(), tail);
  const size_t end = text.rfind('\n');
  if (end == std::string::npos) return -1;
  const size_t start = text.rfind('\n', end - 1);
  if (start == std::string::npos) return -1;  // the line began before the tail
  const std::string line = text.substr(start + 1, end - start - 1);
  return TraceMs(line.substr(line.find(' ') + 1));
}

using RetroArchTest = RetroArchUnderXvfb;

TEST_F(RetroArchTest, ThePictureAfter300FramesIsTheHeadlessTitleShot) {
  const RgbPicture expected = HeadlessShotOfFrame(300);
  struct Case {
    const char* what;
    std::vector<std::string> configuration;
    // Run-ahead in a second instance of the core, in the same process (RetroArch's default
    // for run-ahead).
    bool secondCore;
  };
  const Case cases[] = {
      {"plain", {}, false},
      {"with run-ahead in the one instance",
       {"run_ahead_enabled = \"true\"", "run_ahead_frames = \"2\"",
        "run_ahead_secondary_instance = \"false\""},
       false},
      {"with run-ahead in a second instance",
       {"run_ahead_enabled = \"true\"", "run_ahead_frames = \"2\"",
        "run_ahead_secondary_instance = \"true\""},
       true}};
  const fs::path trace = folder_ / "trace.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartRetroArch(300, c.configuration, {{"BRAKKEL_TRACE", trace.string()}});
    ASSERT_EQ(WaitForRetroArch(60s), 0) << "RetroArch did not end by itself within 60 s:\n" << Log();
    ASSERT_TRUE(fs::exists(screenshot_)) << "no screenshot; RetroArch's log:\n" << Log();
    EXPECT_EQ(PictureDifference(expected, ReadShot(screenshot_)), "");
    EXPECT_EQ(Log().find("Run-Ahead has been disabled"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("Run-Ahead unavailable"), std::string::npos) << Log();
    // Both cores asked for the trace: the second is refused, and says so.
    EXPECT_EQ(Log().find("cannot write the trace " + trace.string()) != std::string::npos,
              c.secondCore)
        << Log();
    fs::remove(screenshot_);
  }
}

TEST_F(RetroArchTest, DownAndXOpenTheSetupMenuAsDownAndEnterDoHeadless) {
  BrakkelRunFolder headless;
  headless.Write("setup.txt",
                 "1000 down Down\n1100 up Down\n2000 down Enter\n2100 up Enter\n"
                 "4000 shot setup.png\n4001 quit\n");
  ASSERT_EQ(headless.Run("--headless --script setup.txt --data data"), 0) << headless.err();
  const RgbPicture expected = ReadShot(headless.folder() / "setup.png");

  StartRetroArch(600);
  std::string seen;
  ASSERT_TRUE(FocusRetroArch(seen)) << seen << "\n" << Log();
  Tap("Down", "Down");
  Tap("x", "Enter");
  ASSERT_EQ(WaitForRetroArch(60s), 0) << "RetroArch did not end by itself within 60 s:\n" << Log();
  EXPECT_EQ(PictureDifference(expected, ReadShot(screenshot_)), "");
}

// Into play (x for Start Game, x again once the level's message has waited its half second),
// then RetroArch's own commands, on its standard input so that no key reaches the game:
// SAVE_STATE, and later LOAD_STATE. The frames after the load are the frames that followed
// the save, line for line of the game's trace; and so are those of a second RetroArch, a new
// process, that loads the same state file at its start.
TEST_F(RetroArchTest, AStateSavedInPlayAndLoadedGoesOnWithTheSameFrames) {
  const fs::path trace = folder_ / "trace.txt";
  const auto waitForLines = [](const fs::path& path, size_t count,
                               std::chrono::milliseconds deadline = 20s) {
    WaitUntil(std::chrono::steady_clock::now() + deadline,
              [&] { return TraceLines(path).size() >= count; });
    return TraceLines(path).size();
  };
  StartRetroArch(100000, {}, {{"BRAKKEL_TRACE", trace.string()}});
  std::string seen;
  ASSERT_TRUE(FocusRetroArch(seen)) << seen << "\n" << Log();
  Tap("x", "Enter");
  // The message ends only at a key after its half-second mark: press again, a second apart,
  // until play begins (the trace's first line).
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (TraceLines(trace).empty() && std::chrono::steady_clock::now() < until) {
    Tap("x", "Enter");
    waitForLines(trace, 1, 1s);
  }
  ASSERT_FALSE(TraceLines(trace).empty()) << "play did not begin within 20 s:\n" << Log();
  ASSERT_TRUE(Command("SAVE_STATE"));
  const size_t afterSave = TraceLines(trace).size();
  ASSERT_GE(waitForLines(trace, afterSave + 40), afterSave + 40) << "play stopped:\n" << Log();
  ASSERT_TRUE(Command("LOAD_STATE"));
  const size_t afterLoad = TraceLines(trace).size();
  ASSERT_GE(waitForLines(trace, afterLoad + 40), afterLoad + 40) << "no play after the load:\n"
                                                                   << Log();
  retroArch_->End();

  const std::vector<std::string> lines = TraceLines(trace);
  size_t load = 1;
  while (load < lines.size() && TraceMs(lines[load]) > TraceMs(lines[load - 1])) ++load;
  ASSERT_LT(load, lines.size()) << "the logical time never went back: no state was loaded\n"
                                << Log();
  size_t saved = 0;
  while (saved < load && TraceMs(lines[saved]) != TraceMs(lines[load])) ++saved;
  ASSERT_LT(saved, load) << "the frame after the load is none of the frames before it";
  const size_t compared = std::min(load - saved, lines.size() - load);
  EXPECT_GE(compared, 20u) << "frames between the save and the load";
  for (size_t i = 0; i < compared; ++i) {
    ASSERT_EQ(lines[saved + i], lines[load + i]) << "frame " << i + 1 << " after the load";
  }

  const fs::path secondTrace = folder_ / "second-trace.txt";
  StartRetroArch(100000, {}, {{"BRAKKEL_TRACE", secondTrace.string()}});
  ASSERT_TRUE(Command("LOAD_STATE"));
  ASSERT_GE(waitForLines(secondTrace, 20), 20u) << "no play after the load:\n" << Log();
  retroArch_->End();
  const std::vector<std::string> second = TraceLines(secondTrace);
  ASSERT_LE(second.size(), lines.size() - saved);
  for (size_t i = 0; i < second.size() && i < load - saved; ++i) {
    ASSERT_EQ(lines[saved + i], second[i]) << "frame " << i + 1 << " after the second load";
  }
}

// A level set as RetroArch's content (a .brakkel file on its command line, as Load Content
// gives it): x for Start Game, and again a second apart until play begins; the trace's first
// line of play is at level 1 of the set, its block field the set's first level.
TEST_F(RetroArchTest, ALevelSetAsContentPlaysItsFirstLevel) {
  const fs::path set = folder_ / "corner.brakkel";
  WriteFile(set, CornerText());
  const fs::path trace = folder_ / "trace.txt";
  StartRetroArch(100000, {}, {{"BRAKKEL_TRACE", trace.string()}}, {set.string()});
  std::string seen;
  ASSERT_TRUE(FocusRetroArch(seen)) << seen << "\n" << Log();
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (TraceLines(trace).empty() && std::chrono::steady_clock::now() < until) {
    Tap("x", "Enter");
    WaitUntil(std::chrono::steady_clock::now() + 1s, [&] { return !TraceLines(trace).empty(); });
  }
  retroArch_->End();
  const std::vector<std::string> lines = TraceLines(trace);
  ASSERT_FALSE(lines.empty()) << "play did not begin within 20 s:\n" << Log();
  std::string field;
  for (const auto& row : SetOf(CornerText()).levels[0].cells) {
    for (const int16_t cell : row) field += static_cast<char>('0' + cell);
  }
  EXPECT_NE(lines[0].find(" lvl=1 "), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(" field=" + field + " "), std::string::npos)
      << lines[0] << "\nthe set's first level: " << field;
}

// A bad set as RetroArch's content: the core refuses it with a message for the screen that
// names the file, the line and the fault (RetroArch's log has it), and RetroArch, started on
// that content, fails to load it and ends with exit code 1.
TEST_F(RetroArchTest, ABadLevelSetIsRefusedWithItsLine) {
  const fs::path set = folder_ / "bad.brakkel";
  std::string text = CornerText();
  text.replace(text.find("1............2"), 14, "1...x........2");
  WriteFile(set, text);
  StartRetroArch(600, {}, {}, {set.string()});
  EXPECT_EQ(WaitForRetroArch(30s), 1) << Log();
  EXPECT_NE(Log().find("SET_MESSAGE: Brakkel: bad.brakkel:3: row 1 of level 1"), std::string::npos)
      << Log();
  EXPECT_NE(Log().find("Failed to load content"), std::string::npos) << Log();
}

// Quit in the title menu: RetroArch is told to shut down and ends before its frames are
// spent, with the credit line in its log.
TEST_F(RetroArchTest, QuitEndsRetroArchWithTheCreditLineInItsLog) {
  StartRetroArch(100000);
  std::string seen;
  ASSERT_TRUE(FocusRetroArch(seen)) << seen << "\n" << Log();
  for (int i = 0; i < 4; ++i) Tap("Down", "Down");
  Tap("x", "Enter");
  EXPECT_EQ(WaitForRetroArch(30s), 0) << "RetroArch did not end within 30 s:\n" << Log();
  EXPECT_NE(Log().find(CREDIT_LINE), std::string::npos) << Log();
}

// Space is RetroArch's fast-forward in its default binds (the swap interval it sets going to 0
// shows it in the log, and back to 1 its end), and never reaches the game: the core hands the
// game no Space while it is held. After Scroll Lock (Game Focus) the whole keyboard is the
// game's: Space chooses Start Game and ends the level's message, and play begins (the trace's
// first line).
TEST_F(RetroArchTest, SpaceIsRetroArchsUntilGameFocusHandsTheKeyboardToTheGame) {
  const fs::path trace = folder_ / "trace.txt";
  StartRetroArch(100000, {}, {{"BRAKKEL_TRACE", trace.string()}});
  std::string seen;
  ASSERT_TRUE(FocusRetroArch(seen)) << seen << "\n" << Log();
  // Each press held until RetroArch has acted on it, so its input polls saw the key down.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(TapForRetroArch("space", "glXSwapInterval(0)")) << "Space did not start fast-forward";
    ASSERT_TRUE(TapForRetroArch("space", "glXSwapInterval(1)")) << "Space did not end fast-forward";
  }
  EXPECT_EQ(LogCount("brakkel: key Space"), 0u) << "Space reached the game without Game Focus:\n"
                                                << Log();
  EXPECT_TRUE(TraceLines(trace).empty()) << "play began without Game Focus";

  ASSERT_TRUE(TapForRetroArch("Scroll_Lock", "Game Focus => ON"));
  // Space a second apart, as into play it takes two presses (Start Game, then the message's
  // end after its half second), until play begins or the presses are spent.
  for (int i = 0; i < 20 && TraceLines(trace).empty(); ++i) {
    ASSERT_TRUE(Tap("space", "Space"));
    WaitUntil(std::chrono::steady_clock::now() + 1s, [&] { return !TraceLines(trace).empty(); });
  }
  EXPECT_FALSE(TraceLines(trace).empty()) << "Space in Game Focus did not begin play:\n" << Log();
}

// Where vsync fails (as under Xvfb: glXSwapInterval(1) fails) and without
// vrr_runloop_enable, with RetroArch's own settings playing to a real output (PulseAudio's null
// sink), the core's silence paces the game: the logical time the trace shows, one frame per
// run, goes 59.71 frames a second of wall time, within 2 %, over more than ten seconds after
// start-up. Each end of the span is the moment a new trace line was seen, polled every 2 ms;
// x is tapped every second between them, so that a lost ball's message or a game over (the
// trace writes lines only in play) does not stop the game for long. Fast-forward then runs it
// faster than that.
TEST_F(RetroArchTest, TheCoresSilencePacesTheGameAt5971FramesASecondWhereVsyncFails) {
  std::string seen;
  ASSERT_TRUE(StartPulseAudio(seen)) << seen;
  const fs::path trace = folder_ / "trace.txt";
  StartRetroArch(100000, {}, {{"BRAKKEL_TRACE", trace.string()}});
  ASSERT_TRUE(FocusRetroArch(seen)) << seen << "\n" << Log();
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (LastTraceMs(trace) < 0 && std::chrono::steady_clock::now() < until) {
    Tap("x", "Enter");
    WaitUntil(std::chrono::steady_clock::now() + 1s, [&] { return LastTraceMs(trace) >= 0; });
  }
  ASSERT_GE(LastTraceMs(trace), 0) << "play did not begin within 20 s:\n" << Log();

  // The moment a line newer than the one there now is first seen, between two polls close
  // together (so that a key's tap in between does not make it late); x is tapped while none
  // comes for a second. Its wall time and its logical milliseconds.
  struct Moment {
    std::chrono::steady_clock::time_point wall;
    int64_t ms = -1;
  };
  const auto nextLine = [&] {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    int64_t last = LastTraceMs(trace);
    auto polled = std::chrono::steady_clock::now();
    Moment moment;
    while (moment.ms < 0 && std::chrono::steady_clock::now() < deadline) {
      const bool came = WaitUntil(std::chrono::steady_clock::now() + 1s, [&] {
        const auto now = std::chrono::steady_clock::now();
        const int64_t ms = LastTraceMs(trace);
        const bool close = now - polled < 10ms;
        polled = now;
        if (ms == last) return false;
        last = ms;
        if (!close) return false;
        moment = {now, ms};
        return true;
      });
      if (!came) {
        Tap("x", "Enter");
        polled = std::chrono::steady_clock::now() - 1h;  // the next line seen may be late
      }
    }
    return moment;
  };
  const Moment first = nextLine();
  ASSERT_GE(first.ms, 0) << "no line of play within 10 s:\n" << Log();
  // Line after line for ten seconds; a lost ball's message or a game over stops the lines, and
  // nextLine's x then starts play again.
  Moment last;
  do {
    last = nextLine();
    ASSERT_GE(last.ms, 0) << "no line of play within 10 s:\n" << Log();
  } while (last.wall - first.wall < 10s);
  // Fast-forward (Space, RetroArch's) still leaves the pace behind: over a second more.
  ASSERT_TRUE(TapForRetroArch("space", "glXSwapInterval(0)"));
  const Moment fastFirst = nextLine();
  Moment fastLast;
  do {
    fastLast = nextLine();
    ASSERT_GE(fastLast.ms, 0) << "no line of play within 10 s of fast-forward:\n" << Log();
  } while (fastLast.wall - fastFirst.wall < 1s);
  retroArch_->End();

  const double wallSeconds = std::chrono::duration<double>(last.wall - first.wall).count();
  retro_system_av_info av{};
  {
    TestFrontend frontend;
    ASSERT_TRUE(frontend.Load());
    retro_get_system_av_info(&av);
  }
  const double frames = (last.ms - first.ms) / 1000.0 * av.timing.fps;
  const double rate = frames / wallSeconds;
  RecordProperty("frames_per_second", std::to_string(rate));
  std::printf("%.0f frames in %.3f s of wall time: %.2f frames a second\n", frames, wallSeconds,
              rate);
  const std::string log = Log();
  EXPECT_NE(log.find("glXSwapInterval(1) failed"), std::string::npos)
      << "vsync held: this run does not show pacing without it\n" << log;
  std::ifstream configuration(folder_ / "retroarch.cfg");
  for (std::string line; std::getline(configuration, line);) {
    EXPECT_EQ(line.find("vrr_runloop_enable"), std::string::npos) << line;
    if (line.find("audio_driver") != std::string::npos) {
      EXPECT_EQ(line, "audio_driver = \"pulse\"");
    }
  }
  EXPECT_GE(wallSeconds, 10.0);
  EXPECT_NEAR(rate, 59.71, 59.71 * 0.02) << frames << " frames in " << wallSeconds << " s";
  ASSERT_GE(fastFirst.ms, 0) << "no line of play in fast-forward";
  ASSERT_GE(fastLast.ms, 0) << "no line of play in fast-forward";
  const double fastRate = (fastLast.ms - fastFirst.ms) / 1000.0 * av.timing.fps /
                          std::chrono::duration<double>(fastLast.wall - fastFirst.wall).count();
  std::printf("fast-forward: %.2f frames a second\n", fastRate);
  EXPECT_GT(fastRate, 2 * 59.71) << "fast-forward";
}

}  // namespace
