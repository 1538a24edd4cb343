// A child process tied to the test that starts it: it dies with the test process (a signal at
// the parent's death), so a test killed at its timeout leaves nothing running, and it leads a
// process group of its own, so that ending it ends what it started too (a D-Bus daemon, a
// shell's program). What is left running when the test ends it, or when the object goes, is
// sent SIGTERM, then SIGKILL once a grace has passed, and reaped.
#pragma once
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct ChildStart {
  // The program and its arguments; the program is looked for on PATH unless it names a folder.
  std::vector<std::string> args{};
  // Variables set in, and taken out of, the test's own environment for the child.
  std::map<std::string, std::string> set{};
  std::vector<std::string> unset{};
  // Its current folder; "" for the test's.
  std::filesystem::path folder{};
  // Files for its standard output and standard error; "" leaves the test's. The same file for
  // both takes them in the order written.
  std::filesystem::path out{};
  std::filesystem::path err{};
  // Standard input a pipe that Write feeds.
  bool input = false;
  // Standard input, output and error a terminal of its own, which it leads a session on (so
  // Ctrl+C typed there reaches it); Terminal() is the test's end. out, err and input still
  // take their place when given.
  bool terminal = false;
  // Descriptors of the test's left open in the child (Xvfb's -displayfd).
  std::vector<int> keep{};
  // What the child gets when the test process dies: SIGKILL, or SIGTERM for a program that
  // must clean up behind it.
  int deathSignal = SIGKILL;
};

class TiedChild {
 public:
  explicit TiedChild(const ChildStart& start);
  ~TiedChild();
  TiedChild(const TiedChild&) = delete;
  TiedChild& operator=(const TiedChild&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  // Whether it still runs. Once it has ended, what is left of its group is killed and it is
  // reaped.
  bool Running();
  // Waits for it to end by itself; its exit code, or -1 when it has not ended by the deadline
  // (it is left running), died of a signal or never started.
  int Wait(std::chrono::milliseconds deadline);
  // Ends it, if it still runs: SIGTERM to its group, SIGKILL once the grace has passed. The
  // signal that ended it, "" when it had ended by itself or never started.
  std::string End(std::chrono::milliseconds grace = std::chrono::seconds(5));
  // The wait status once it has ended.
  int Status() const { return status_; }
  // For a failure message: the command and how it stands ("`xdotool key a` still running",
  // "... exited with code 1", "... killed by signal 9", "... could not be started: why").
  std::string Outcome() const;
  const std::string& Command() const { return command_; }
  // Feeds its standard input (ChildStart::input); false when that did not take it whole.
  bool Write(const std::string& text);
  // The test's end of its terminal (ChildStart::terminal): what it shows is read there, and
  // what is written there is typed; -1 without one.
  int Terminal() const { return terminal_; }

 private:
  void Signal(int signal);

  std::string command_;
  std::string whyNotStarted_;
  pid_t pid_ = -1;
  bool ended_ = false;
  int status_ = 0;
  int input_ = -1;
  int terminal_ = -1;
};

// Runs a short command to its end: its exit code, or -1 when it died of a signal or could not
// be started (a test failure saying why), or had not ended by the deadline (a test failure
// saying so; it is then ended).
int RunToEnd(const ChildStart& start, std::chrono::milliseconds deadline);

// How a wait status reads: "exited with code 1", "killed by signal 9".
std::string DescribedStatus(int status);
