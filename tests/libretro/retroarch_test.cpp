// The core in Debian's RetroArch under Xvfb: its picture after 300 frames beside the headless
// host's shot of that moment, with run-ahead too; Down and x opening the setup menu as Down and
// Enter do headless; a state saved in play and loaded, in one run and in the next, going on
// with the same frames; and Quit ending RetroArch with the credit line in its log.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/libretro/core_session.h"
#include "tests/libretro/retroarch_session.h"
#include "tests/libretro/rgb_picture.h"
#include "tests/libretro/test_frontend.h"
#include "tests/support/brakkel_run.h"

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

using RetroArchTest = RetroArchUnderXvfb;

TEST_F(RetroArchTest, ThePictureAfter300FramesIsTheHeadlessTitleShot) {
  const RgbPicture expected = HeadlessShotOfFrame(300);
  struct Case {
    const char* what;
    std::vector<std::string> configuration;
  };
  const Case cases[] = {{"plain", {}},
                        {"with run-ahead", {"run_ahead_enabled = \"true\"", "run_ahead_frames = \"2\""}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartRetroArch(300, c.configuration);
    ASSERT_EQ(WaitForRetroArch(60s), 0) << "RetroArch did not end by itself within 60 s:\n" << Log();
    ASSERT_TRUE(fs::exists(screenshot_)) << "no screenshot; RetroArch's log:\n" << Log();
    EXPECT_EQ(PictureDifference(expected, ReadShot(screenshot_)), "");
    EXPECT_EQ(Log().find("Run-Ahead has been disabled"), std::string::npos) << Log();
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
  Tap("Down");
  Tap("x");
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
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (TraceLines(path).size() < count && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(20ms);
    }
    return TraceLines(path).size();
  };
  StartRetroArch(100000, {}, {{"BRAKKEL_TRACE", trace.string()}});
  std::string seen;
  ASSERT_TRUE(FocusRetroArch(seen)) << seen << "\n" << Log();
  Tap("x");
  // The message ends only at a key after its half-second mark: press again, a second apart,
  // until play begins (the trace's first line).
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (TraceLines(trace).empty() && std::chrono::steady_clock::now() < until) {
    Tap("x");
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

// Quit in the title menu: RetroArch is told to shut down and ends before its frames are
// spent, with the credit line in its log.
TEST_F(RetroArchTest, QuitEndsRetroArchWithTheCreditLineInItsLog) {
  StartRetroArch(100000);
  std::string seen;
  ASSERT_TRUE(FocusRetroArch(seen)) << seen << "\n" << Log();
  for (int i = 0; i < 4; ++i) Tap("Down");
  Tap("x");
  EXPECT_EQ(WaitForRetroArch(30s), 0) << "RetroArch did not end within 30 s:\n" << Log();
  EXPECT_NE(Log().find(CREDIT_LINE), std::string::npos) << Log();
}

}  // namespace
