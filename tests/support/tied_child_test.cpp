// The tied child and the private Xvfb: a child gets the environment, folder, input and output
// it was given, dies with the test process, takes what it started in its group with it when it
// ends, is killed when it shrugs off SIGTERM, and says why when it cannot start; Xvfb names a
// display that takes clients, says what it printed when it cannot come up, and cleans up
// behind it when it is stopped.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/programs_and_files.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/tied_child.h"
#include "tests/support/waits.h"
#include "tests/support/xvfb_server.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr auto DEADLINE = 10s;

// The state letter of /proc/PID/stat: R, S, Z, ...; '-' once the process is gone.
char ProcessState(pid_t pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() ? '-' : stat[close + 2];
}

bool Gone(pid_t pid) {
  const char state = ProcessState(pid);
  return state == '-' || state == 'Z' || state == 'X';
}

// The process number the child wrote to the file, once it has written the whole line; 0 when
// it did not within the deadline.
pid_t WrittenPid(const fs::path& file) {
  std::string text;
  WaitUntil(std::chrono::steady_clock::now() + DEADLINE, [&] {
    text = ReadFile(file);
    return !text.empty() && text.back() == '\n';
  });
  return text.empty() ? 0 : static_cast<pid_t>(std::atoi(text.c_str()));
}

TEST(TiedChild, TakesTheEnvironmentFolderInputAndOutputItIsGiven) {
  const ScratchFolder scratch("tied");
  fs::create_directory(scratch / "where");
  ASSERT_EQ(setenv("BRAKKEL_TIED_UNSET", "still here", 1), 0);
  TiedChild child(ChildStart{
      .args = {"sh", "-c",
               "echo \"$BRAKKEL_TIED_SET|${BRAKKEL_TIED_UNSET-unset}|$(pwd -P)\"; read line; "
               "echo \"read $line\"; echo complaint >&2"},
      .set = {{"BRAKKEL_TIED_SET", "set"}},
      .unset = {"BRAKKEL_TIED_UNSET"},
      .folder = scratch / "where",
      .out = scratch / "out.txt",
      .err = scratch / "err.txt",
      .input = true});
  unsetenv("BRAKKEL_TIED_UNSET");
  ASSERT_TRUE(child.Started()) << child.Outcome();
  ASSERT_TRUE(child.Write("hello\n"));
  ASSERT_EQ(child.Wait(DEADLINE), 0) << child.Outcome();
  EXPECT_EQ(ReadFile(scratch / "out.txt"),
            "set|unset|" + fs::canonical(scratch / "where").string() + "\nread hello\n");
  EXPECT_EQ(ReadFile(scratch / "err.txt"), "complaint\n");
  EXPECT_EQ(child.End(), "") << "it had ended by itself";
  EXPECT_EQ(child.Outcome(), "`" + child.Command() + "` exited with code 0");
}

// What a child started in its group (a shell's background program, dbus-run-session's daemon)
// goes with it, whether the test ends it or it ends by itself.
TEST(TiedChild, WhatItStartedInItsGroupGoesWithIt) {
  struct Case {
    const char* what;
    const char* script;
    bool endedByTest;
  };
  const Case cases[] = {
      {"ended by the test", "tail -f /dev/null & echo $! > pid.txt; wait", true},
      {"ended by itself", "tail -f /dev/null & echo $! > pid.txt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ScratchFolder scratch("tied");
    TiedChild child(ChildStart{.args = {"sh", "-c", c.script}, .folder = scratch.path()});
    ASSERT_TRUE(child.Started()) << child.Outcome();
    const pid_t background = WrittenPid(scratch / "pid.txt");
    ASSERT_GT(background, 0) << "waited 10 s for the shell to name its background program";
    if (c.endedByTest) {
      EXPECT_EQ(child.End(), "SIGTERM");
    } else {
      EXPECT_EQ(child.Wait(DEADLINE), 0) << child.Outcome();
    }
    const bool gone = WaitUntil(std::chrono::steady_clock::now() + DEADLINE,
                                [&] { return Gone(background); });
    EXPECT_TRUE(gone) << "waited 10 s for the background program " << background
                      << " to go; it is in state " << ProcessState(background);
    if (!gone) kill(background, SIGKILL);
  }
}

TEST(TiedChild, IsEndedBySigtermOrAfterTheGraceBySigkill) {
  struct Case {
    const char* what;
    const char* script;
    const char* endedBy;
    const char* outcome;
  };
  const Case cases[] = {
      {"one that takes SIGTERM", "echo ready; exec tail -f /dev/null", "SIGTERM",
       "killed by signal 15"},
      // The ignored SIGTERM goes on ignored through exec, as in a program hung in a loop.
      {"one that ignores it", "trap '' TERM; echo ready; exec tail -f /dev/null", "SIGKILL",
       "killed by signal 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ScratchFolder scratch("tied");
    TiedChild child(ChildStart{.args = {"sh", "-c", c.script}, .out = scratch / "out.txt"});
    ASSERT_TRUE(WaitUntil(std::chrono::steady_clock::now() + DEADLINE,
                          [&] { return ReadFile(scratch / "out.txt") == "ready\n"; }))
        << "waited 10 s for the child to say it was ready; " << child.Outcome();
    EXPECT_EQ(child.End(200ms), c.endedBy);
    EXPECT_FALSE(child.Running());
    EXPECT_EQ(child.Outcome(), "`" + child.Command() + "` " + c.outcome);
    EXPECT_EQ(kill(child.Pid(), 0), -1) << "it was not reaped";
  }
}

// Ctrl+C typed on its terminal reaches it as from a keyboard: it leads the terminal's session.
TEST(TiedChild, OnATerminalOfItsOwnTakesCtrlCTypedThere) {
  TiedChild child(ChildStart{
      .args = {"sh", "-c", "trap 'echo interrupted; exit 3' INT; echo ready; tail -f /dev/null & wait"},
      .terminal = true});
  ASSERT_TRUE(child.Started()) << child.Outcome();
  ASSERT_GE(child.Terminal(), 0);
  std::string shown;
  const auto showsBy = [&](const std::string& wanted) {
    return WaitUntil(std::chrono::steady_clock::now() + DEADLINE, [&] {
      pollfd readable{child.Terminal(), POLLIN, 0};
      char block[256];
      if (poll(&readable, 1, 0) == 1) {
        const ssize_t n = read(child.Terminal(), block, sizeof block);
        if (n > 0) shown.append(block, static_cast<size_t>(n));
      }
      return shown.find(wanted) != std::string::npos;
    });
  };
  ASSERT_TRUE(showsBy("ready\r\n")) << "waited 10 s for the terminal to show ready; it showed: "
                                     << shown;
  ASSERT_EQ(write(child.Terminal(), "\x03", 1), 1);
  EXPECT_TRUE(showsBy("interrupted")) << "waited 10 s for the interrupt's trap; the terminal "
                                      << "showed: " << shown;
  EXPECT_EQ(child.Wait(DEADLINE), 3) << child.Outcome();
}

// The test process is a forked copy here, which starts the child and dies without ending it.
TEST(TiedChild, DiesWithTheTestProcess) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t test = fork();
  ASSERT_GE(test, 0);
  if (test == 0) {
    close(pipeFds[0]);
    const TiedChild child(ChildStart{.args = {"tail", "-f", "/dev/null"}});
    const pid_t pid = child.Pid();
    _exit(write(pipeFds[1], &pid, sizeof pid) == sizeof pid ? 0 : 1);
  }
  close(pipeFds[1]);
  pid_t child = 0;
  const bool told = read(pipeFds[0], &child, sizeof child) == sizeof child;
  close(pipeFds[0]);
  int status = 0;
  ASSERT_TRUE(ReapBy(test, std::chrono::steady_clock::now() + DEADLINE, status));
  ASSERT_TRUE(told && child > 0) << "the forked test process started no child";
  const bool gone =
      WaitUntil(std::chrono::steady_clock::now() + DEADLINE, [&] { return Gone(child); });
  EXPECT_TRUE(gone) << "waited 10 s for the child " << child
                    << " to die with the process that started it; it is in state "
                    << ProcessState(child);
  if (!gone) kill(child, SIGKILL);
}

TEST(TiedChild, SaysWhyItCouldNotStart) {
  const ScratchFolder scratch("tied");
  struct Case {
    const char* what;
    ChildStart start;
    std::string says;
  };
  const Case cases[] = {
      {"a program not on the path", {.args = {"brakkel-no-such-program"}},
       "`brakkel-no-such-program` could not be started: not found on PATH"},
      {"an output that cannot be written",
       {.args = {"true"}, .out = scratch / "missing" / "out.txt"},
       "`true` could not be started: cannot write " + (scratch / "missing/out.txt").string() +
           ": No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TiedChild child(c.start);
    EXPECT_FALSE(child.Started());
    EXPECT_EQ(child.Outcome(), c.says);
    EXPECT_EQ(child.Wait(10ms), -1);
    EXPECT_EQ(child.End(), "");
  }
  // What fails after the fork, the child says on its standard error.
  TiedChild child(ChildStart{
      .args = {"true"}, .folder = scratch / "missing", .err = scratch / "err.txt"});
  ASSERT_TRUE(child.Started());
  EXPECT_EQ(child.Wait(DEADLINE), 127) << child.Outcome();
  EXPECT_EQ(ReadFile(scratch / "err.txt"),
            "tied child: cannot change folder: No such file or directory\n");
}

class XvfbServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
  }
  ScratchFolder scratch_{"xvfb"};
};

TEST_F(XvfbServerTest, NamesADisplayThatTakesClientsAndCleansUpWhenStopped) {
  XvfbServer xvfb;
  ASSERT_TRUE(xvfb.Start("640x480x24", scratch_ / "xvfb.log"));
  ASSERT_EQ(xvfb.display().rfind(':', 0), 0u) << xvfb.display();
  const fs::path geometry = scratch_ / "geometry.txt";
  TiedChild client(ChildStart{.args = {"xdotool", "getdisplaygeometry"},
                              .set = {{"DISPLAY", xvfb.display()}},
                              .out = geometry,
                              .err = geometry});
  EXPECT_EQ(client.Wait(DEADLINE), 0) << client.Outcome() << ": " << ReadFile(geometry);
  EXPECT_EQ(ReadFile(geometry), "640 480\n");
  // Ended by SIGTERM, Xvfb removes its socket; one killed outright leaves it behind.
  const fs::path socket = "/tmp/.X11-unix/X" + xvfb.display().substr(1);
  EXPECT_TRUE(fs::exists(socket)) << socket;
  xvfb.Stop();
  EXPECT_FALSE(fs::exists(socket)) << socket;
}

TEST_F(XvfbServerTest, ThatCannotComeUpSaysWhatItWaitedForAndSaw) {
  XvfbServer xvfb;
  const ::testing::AssertionResult started = xvfb.Start("nonsense", scratch_ / "xvfb.log");
  ASSERT_FALSE(started);
  const std::string said = started.message();
  EXPECT_NE(said.find("for Xvfb to name its display; it gave '' and `Xvfb -displayfd"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("exited with code 1"), std::string::npos) << said;
  EXPECT_NE(said.find("Invalid screen configuration nonsense"), std::string::npos) << said;
  EXPECT_EQ(xvfb.display(), "");
}

}  // namespace
