// The tests' own support: a scratch folder goes with all it holds, whatever the test left in
// it, and touches nothing outside it, and with a hung test program too; a run past its
// deadline is ended and fails the test.
#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "tests/support/brakkel_run.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/tied_child.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool IsImmutable(const fs::path& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  int flags = 0;
  const bool got = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  close(fd);
  return got && (flags & FS_IMMUTABLE_FL) != 0;
}

TEST(ScratchFolder, GoesWithAllItHoldsAndLeavesWhatItsLinksPointAt) {
  const ScratchFolder outside("outside");
  const fs::path target = outside / "target.txt";
  std::ofstream(target) << "kept";
  const bool immutable = SetImmutable(target, true);

  std::optional<ScratchFolder> scratch(std::in_place, "scratch");
  const fs::path folder = scratch->path();
  fs::create_directories(folder / "shut" / "deeper");
  std::ofstream(folder / "shut" / "deeper" / "file.txt") << "x";
  std::ofstream(folder / "shut" / "frozen.txt") << "x";
  SetImmutable(folder / "shut" / "frozen.txt", true);  // where the file system has it
  ASSERT_EQ(chmod((folder / "shut" / "deeper").c_str(), 0), 0);
  ASSERT_EQ(chmod((folder / "shut").c_str(), 0500), 0);
  ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0644), 0);
  fs::create_symlink(target, folder / "link");
  fs::create_directory_symlink(outside.path(), folder / "folder_link");

  scratch.reset();
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(fs::exists(target));
  if (immutable) {
    EXPECT_TRUE(IsImmutable(target)) << "the removal went through a link";
    SetImmutable(target, false);
  }
}

// A program told a TIMEOUT of 1 s takes itself as hung half a second in, long before ctest's
// SIGKILL would come, and removes its folder on the way out.
TEST(ScratchFolder, GoesWithAHungTestProgramBeforeItsTimeout) {
  const ScratchFolder scratch("watch");
  const fs::path output = scratch / "output.txt";
  TiedChild hung(ChildStart{.args = {HUNG_PROGRAM},
                           .set = {{"BRAKKEL_TEST_TIMEOUT", "1"}},
                           .out = output,
                           .err = output});
  ASSERT_TRUE(hung.Started()) << hung.Outcome();
  hung.Wait(10s);
  ASSERT_FALSE(hung.Running()) << "waited 10 s for " << HUNG_PROGRAM
                               << " to end by its hang watch; it printed:\n"
                               << Read(output);
  const int status = hung.Status();
  const std::string printed = Read(output);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << ":\n" << printed;
  EXPECT_EQ(WEXITSTATUS(status), 1) << printed;
  const fs::path folder = printed.substr(0, printed.find('\n'));
  EXPECT_EQ(folder.filename().string().rfind("brakkel-hung-", 0), 0u) << printed;
  EXPECT_FALSE(fs::exists(folder)) << printed;
  EXPECT_NE(printed.find("taken as hung"), std::string::npos) << printed;
  EXPECT_NE(printed.find("  " + folder.string() + "\n"), std::string::npos) << printed;
}

TEST(BrakkelRunFolder, RunPastItsDeadlineIsEndedAndFailsSayingWhatItPrinted) {
  BrakkelRunFolder run;
  // The title menu waits for a key far longer than the deadline.
  run.Write("idle.txt", "100000000 quit\n");
  testing::TestPartResultArray failures;
  int code = 0;
  pid_t pid = 0;
  {
    testing::ScopedFakeTestPartResultReporter reporter(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    pid = run.Start({"--headless", "--script", "idle.txt", "--data", "data"});
    code = run.Wait(300ms);
  }
  ASSERT_GT(pid, 0);
  EXPECT_EQ(code, -1);
  ASSERT_EQ(failures.size(), 1);
  const std::string message = failures.GetTestPartResult(0).message();
  EXPECT_NE(message.find("brakkel --headless --script idle.txt --data data did not end within "
                         "300 ms and was ended by SIGTERM"),
            std::string::npos)
      << message;
  // The headless game takes SIGTERM as Quit.
  EXPECT_NE(message.find(CREDIT_LINE), std::string::npos) << message;
  EXPECT_EQ(kill(pid, 0), -1) << "the run was not reaped";
  EXPECT_EQ(errno, ESRCH);
}

}  // namespace
