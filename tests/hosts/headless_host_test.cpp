// The headless host running small programs of its own on the machine: screenshots that are
// the same on every run, keys taken at their script's ms, and the ways a run ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/common/host_options.h"
#include "hosts/common/script.h"
#include "hosts/headless/headless_host.h"
#include "machine/keyboard.h"
#include "machine/logical_clock.h"
#include "machine/program_end.h"
#include "tests/support/scratch_folder.h"
#include "video/dac.h"
#include "video/display_modes.h"
#include "video/page_drawing.h"

namespace fs = std::filesystem;

namespace {

struct Taken {
  int64_t ms;
  std::string keystroke;
  bool operator==(const Taken&) const = default;
};
std::vector<Taken> taken;
bool programRan = false;

void OpenTestPicture() {
  programRan = true;
  if (OpenMode(4) == 0) EndProgramWithCode(99);
  SetDacColour(0, 0, 0, 10);
  SetDacColour(1, 63, 40, 0);
  SetDacColour(2, 0, 63, 0);
  SetDrawPage(ScreenPage);
}

// A frame loop: the port byte moves a square, each frame is drawn and shown at a retrace,
// keystrokes are taken; "q" ends the program with exit code 7.
int SquareProgram() {
  OpenTestPicture();
  int16_t x = 150;
  for (;;) {
    const uint8_t port = ReadScancodePort();
    if (port == 77) x = static_cast<int16_t>(x + 4);
    if (port == 75) x = static_cast<int16_t>(x - 4);
    FillRect(0, 0, 319, 239, 0);
    FillRect(x, 100, static_cast<int16_t>(x + 19), 119, 1);
    FillRect(0, 230, 319, 239, 2);
    WaitRetrace();
    for (std::string stroke = TakeKey(); !stroke.empty(); stroke = TakeKey()) {
      taken.push_back({LogicalMs(), stroke});
      if (stroke == "q") return 7;
    }
  }
}

// A menu's key loop: draws once, then polls the buffer without waiting for a retrace.
int MenuProgram() {
  OpenTestPicture();
  FillRect(0, 0, 319, 239, 2);
  FillRect(100, 100, 219, 139, 1);
  for (;;) {
    const std::string stroke = TakeKey();
    if (!stroke.empty()) taken.push_back({LogicalMs(), stroke});
  }
}

// Draws frames for 20 logical seconds, then ends itself with exit code 5.
int TwentySecondsProgram() {
  OpenTestPicture();
  while (LogicalMs() < 20000) {
    ReadScancodePort();
    TakeKey();
    WaitRetrace();
  }
  return 5;
}

// A frame loop that notes the port byte each frame acts on, for 400 logical ms.
std::vector<uint8_t> framePorts;
int FramePortsProgram() {
  OpenTestPicture();
  while (LogicalMs() < 400) {
    framePorts.push_back(ReadScancodePort());
    WaitRetrace();
  }
  return 0;
}

class HeadlessHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    taken.clear();
    programRan = false;
  }

  // Runs the script with the test's folder as the current one, where its shots go.
  int Run(const std::string& script, HostedProgram program) {
    std::istringstream in(script);
    Script parsed;
    std::string error;
    if (!ParseScript(in, parsed, error)) {
      ADD_FAILURE() << "the script is refused: " << error;
      return -1;
    }
    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    testing::internal::CaptureStderr();
    const int code = RunHeadlessHost(parsed, program);
    err = testing::internal::GetCapturedStderr();
    fs::current_path(previous);
    return code;
  }
  std::string Bytes(const char* name) const {
    std::ifstream in(folder / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  ScratchFolder scratch{"headless"};
  const fs::path& folder = scratch.path();
  std::string err;
};

constexpr const char* TWO_SHOTS =
    "# start 43200.00\n"
    "100 down Right\n"
    "600 up Right\n"
    "700 shot one.png\n"
    "800 down Left\n"
    "810 up Left\n"
    "1000 shot two.png\n"
    "1100 quit\n";

TEST_F(HeadlessHostTest, SameScriptGivesTheSameScreenshotsOnEveryRun) {
  ASSERT_EQ(Run(TWO_SHOTS, SquareProgram), 0) << err;
  const std::string one = Bytes("one.png");
  const std::string two = Bytes("two.png");
  ASSERT_GT(one.size(), 33u);
  EXPECT_EQ(one.substr(1, 3), "PNG");
  // IHDR: 320 x 240, 8 bits a pixel, indexed colour.
  EXPECT_EQ(one.substr(16, 10), std::string("\0\0\x01\x40\0\0\0\xf0\x08\x03", 10));
  EXPECT_NE(one, two) << "the Left key moved the square between the shots";

  ASSERT_EQ(Run(TWO_SHOTS, SquareProgram), 0) << err;
  EXPECT_EQ(Bytes("one.png"), one);
  EXPECT_EQ(Bytes("two.png"), two);
}

TEST_F(HeadlessHostTest, KeysAreTakenAtTheFirstPollOfTheirMs) {
  ASSERT_EQ(Run("250 down A\n260 up A\n1234 down LShift\n1234 down B\n1240 up B\n"
                "1300 quit\n",
                MenuProgram),
            0)
      << err;
  EXPECT_EQ(taken, (std::vector<Taken>{{250, "a"}, {1234, "B"}}));
}

TEST_F(HeadlessHostTest, ATapWithinOneMsShowsItsMakeCodeForAFrame) {
  framePorts.clear();
  ASSERT_EQ(Run("100 down Right\n100 up Right\n", FramePortsProgram), 0) << err;
  const auto make = std::find(framePorts.begin(), framePorts.end(), 77);
  ASSERT_NE(make, framePorts.end()) << "no frame saw Right's make code, only its break";
  ASSERT_NE(make + 1, framePorts.end());
  EXPECT_EQ(*(make + 1), 77 + 128) << "the next frame sees the release";
  EXPECT_EQ(std::count(framePorts.begin(), framePorts.end(), 77), 1);
}

TEST_F(HeadlessHostTest, HeldKeyRepeatsInVirtualTime) {
  ASSERT_EQ(Run("1000 down Down\n1600 up Down\n2000 quit\n", MenuProgram), 0) << err;
  const std::string down("\0P", 2);
  EXPECT_EQ(taken, (std::vector<Taken>{{1000, down}, {1500, down}, {1592, down}}));
}

TEST_F(HeadlessHostTest, ShotsAreTakenInAMenuThatNeverWaitsForARetrace) {
  ASSERT_EQ(Run("500 shot menu.png\n600 shot late.png\n600 quit\n", MenuProgram), 0)
      << err;
  EXPECT_FALSE(Bytes("menu.png").empty());
  EXPECT_EQ(Bytes("late.png"), Bytes("menu.png")) << "a shot named before the quit is taken";
}

TEST_F(HeadlessHostTest, RunEndsWithTheProgramsOwnExitCode) {
  EXPECT_EQ(Run("300 down Q\n400 up Q\n5000 quit\n", SquareProgram), 7) << err;
  ASSERT_FALSE(taken.empty());
  EXPECT_EQ(taken.back().keystroke, "q");
  EXPECT_LT(LogicalMs(), 400);
}

TEST_F(HeadlessHostTest, RunEndsWhenTheGameWaitsTenSecondsForAKeyNobodyPresses) {
  EXPECT_EQ(Run("100 down A\n150 up A\n", MenuProgram), 0);
  EXPECT_NE(err.find("nobody will press"), std::string::npos) << err;
  EXPECT_EQ(taken, (std::vector<Taken>{{100, "a"}}));
  EXPECT_GE(LogicalMs(), 10150);
  EXPECT_LT(LogicalMs(), 10160);
}

TEST_F(HeadlessHostTest, DrawingFramesIsNotWaitingForAKey) {
  EXPECT_EQ(Run("100 down A\n150 up A\n", TwentySecondsProgram), 5) << err;
  EXPECT_GE(LogicalMs(), 20000);
}

TEST_F(HeadlessHostTest, ShotThatCannotBeWrittenEndsTheRunWithExitCodeOne) {
  EXPECT_EQ(Run("100 shot no/such/folder/x.png\n5000 quit\n", SquareProgram), 1);
  EXPECT_NE(err.find("line 1"), std::string::npos) << err;
  EXPECT_NE(err.find("x.png"), std::string::npos) << err;
  EXPECT_LT(LogicalMs(), 200);
}

// The host checks a script's shots when it reads it; a link put in a shot's way later is
// still not followed out of the folder.
TEST_F(HeadlessHostTest, ShotWhoseFolderLeadsOutIsNotWritten) {
  const ScratchFolder elsewhere("elsewhere");
  fs::create_directory_symlink(elsewhere.path(), folder / "shots");
  fs::create_symlink(elsewhere / "notes.txt", folder / "notes.png");
  for (const char* shot : {"shots/x.png", "notes.png"}) {
    SCOPED_TRACE(shot);
    EXPECT_EQ(Run("50 shot ok.png\n100 shot " + std::string(shot) + "\n5000 quit\n",
                  SquareProgram),
              1);
    EXPECT_NE(err.find("script line 2: the shot '" + std::string(shot) + "' leads out"),
              std::string::npos)
        << err;
    EXPECT_LT(LogicalMs(), 200);
    EXPECT_FALSE(Bytes("ok.png").empty()) << "the shot before it was written";
    EXPECT_TRUE(fs::is_empty(elsewhere.path())) << "nothing written where the link leads";
  }
}

}  // namespace
