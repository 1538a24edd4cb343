// The stop report: the two lines on standard output (text mode) and standard error, the key
// wait where a player can press one, and an end that is never a success.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "machine/dos_files.h"
#include "machine/host_keyboard.h"
#include "machine/host_link.h"
#include "machine/keyboard.h"
#include "machine/logical_clock.h"
#include "machine/machine.h"
#include "machine/program_end.h"
#include "machine/stop_report.h"
#include "tests/support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

// A window's part in the report: a player who presses a key at a given ms, or closes the
// window instead.
class WaitingHost : public HostLink {
 public:
  // ClosesWindow goes through RequestQuit and so the quit handler, while EndsTheRun throws
  // ProgramExit straight out of the poll; both carry code 0 in these tests.
  enum class Player { PressesSpace, ClosesWindow, EndsTheRun };
  explicit WaitingHost(Player player) : player_(player) {}
  bool StopReportWaitsForKey() const override { return true; }
  void KeyboardPoll() override {
    ++consultations;
    // Polls before 250 ms are counted and do nothing else, so a wait ends only if the logical
    // clock moves on between polls.
    if (LogicalMs() < PLAYER_MS) return;
    if (player_ == Player::PressesSpace) KeyboardPressKey(FindKeyByName("Space")->id);
    if (player_ == Player::ClosesWindow) RequestQuit();
    if (player_ == Player::EndsTheRun) throw ProgramExit{0};
  }
  static constexpr int64_t PLAYER_MS = 250;
  int consultations = 0;

 private:
  Player player_;
};

struct Report {
  // Stays -1 if StopReport returns without throwing ProgramExit, so a check for code 1 fails then
  // too.
  int code = -1;
  std::string out;
  std::string err;
};

// The catch sits between starting and ending the captures, so both streams are given back and read
// even though the report ends by an exception.
Report RunStopReport(const char* message) {
  Report report;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  try {
    StopReport(message);
  } catch (const ProgramExit& exit) {
    report.code = exit.code;
  }
  report.out = testing::internal::GetCapturedStdout();
  report.err = testing::internal::GetCapturedStderr();
  return report;
}

class StopReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMachine();
  }
  void TearDown() override {
    // The hosts are locals of the test bodies and are gone by now, so the link is cleared before
    // the machine is reset.
    SetHostLink(nullptr);
    SetQuitHandler(nullptr);
    ResetMachine();
  }
};

TEST_F(StopReportTest, HeadlessReportPrintsBothLinesAndEndsAsAFailure) {
  const Report report = RunStopReport("Device I/O error");
  EXPECT_EQ(report.code, 1);
  // Standard error is compared whole, so one extra byte there fails; standard output is only
  // searched, since the screen may hold more.
  EXPECT_EQ(report.err, "Device I/O error\nHit any key to return to system\n");
  EXPECT_NE(report.out.find("Device I/O error"), std::string::npos) << report.out;
  EXPECT_NE(report.out.find("Hit any key to return to system"), std::string::npos);
  EXPECT_EQ(LogicalNow(), 0) << "nobody is there to press a key, so nothing is awaited";
}

TEST_F(StopReportTest, WindowReportWaitsForAKey) {
  WaitingHost host(WaitingHost::Player::PressesSpace);
  SetHostLink(&host);
  const Report report = RunStopReport("Disk not ready");
  EXPECT_EQ(report.code, 1);
  EXPECT_EQ(LogicalMs(), WaitingHost::PLAYER_MS);
  // The wait lasts 250 logical ms, so this asks for nearly a poll each ms: steps of 10 ms would
  // give about 25 and fail.
  EXPECT_GT(host.consultations, 200);
}

TEST_F(StopReportTest, ClosingTheWindowDuringTheReportStillEndsAsAFailure) {
  // The machine is not reset between the rounds, so the second player meets a clock that has
  // already run.
  for (WaitingHost::Player player :
       {WaitingHost::Player::ClosesWindow, WaitingHost::Player::EndsTheRun}) {
    SCOPED_TRACE(static_cast<int>(player));
    SetQuitHandler([] { EndProgramWithCode(0); });
    WaitingHost host(player);
    SetHostLink(&host);
    EXPECT_EQ(RunStopReport("Permission denied").code, 1);
  }
}

TEST_F(StopReportTest, FileFailuresGiveTheirMessageAndANonZeroExit) {
  const ScratchFolder scratch("stop");
  const fs::path& folder = scratch.path();
  fs::create_directory(folder / "fundo.raw");
  // A regular file used as a folder in the path below makes the open fail whatever the user's
  // rights, even for root.
  std::ofstream(folder / "plain") << "x";
  struct Case {
    fs::path path;
    const char* message;
  };
  const Case cases[] = {
      {folder / "fundo.raw", "Path/File access error"},  // a folder in place of the file
      {folder / "plain" / "ball.raw", "Path not found"},  // cannot be created
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    const char* failure = DosOpen(c.path.c_str());
    // A null result means the open succeeded, and there would be no message to report, so the test
    // stops here.
    ASSERT_NE(failure, nullptr);
    const Report report = RunStopReport(failure);
    EXPECT_EQ(report.code, 1);
    EXPECT_EQ(report.err,
              c.path.string() + ": " + c.message + "\nHit any key to return to system\n")
        << "standard error names the file";
    EXPECT_EQ(report.out.find(c.path.string()), std::string::npos)
        << "the screen keeps the game's own two lines";
  }
}

}  // namespace
