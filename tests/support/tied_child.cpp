#include "tests/support/tied_child.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "tests/support/programs_and_files.h"
#include "tests/support/waits.h"

extern char** environ;

namespace {

// A process SIGKILL has not ended by then is stuck in the kernel; the test says so and goes on.
constexpr auto KILL_DEADLINE = std::chrono::seconds(10);

// In the child between fork and exec, where only async-signal-safe calls may be made: says
// what failed on its standard error (the test's, or its file once that is in place) and
// gives up.
[[noreturn]] void ChildFails(const char* what) {
  const char* reason = strerrordesc_np(errno);
  for (const char* part : {"tied child: ", what, ": ", reason != nullptr ? reason : "?", "\n"}) {
    if (write(2, part, std::strlen(part)) < 0) break;
  }
  _exit(127);
}

std::string Joined(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) text += (text.empty() ? "" : " ") + a;
  return text;
}

int OpenForWriting(const std::filesystem::path& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

}  // namespace

std::string DescribedStatus(int status) {
  if (WIFEXITED(status)) return "exited with code " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "ended with status " + std::to_string(status);
}

TiedChild::TiedChild(const ChildStart& start) : command_(Joined(start.args)) {
  // Everything the child needs is made before the fork: after it, only calls that are safe in
  // a copy of a process that may have other threads.
  const std::string program = start.args.empty() ? "" : FindOnPath(start.args[0]);
  if (program.empty()) {
    whyNotStarted_ = start.args.empty() ? "no program given" : "not found on PATH";
    return;
  }
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool dropped = start.set.count(name) != 0;
    for (const std::string& gone : start.unset) dropped = dropped || gone == name;
    if (!dropped) environment.push_back(entry);
  }
  for (const auto& [name, value] : start.set) environment.push_back(name + "=" + value);
  std::vector<char*> argv, envp;
  for (const std::string& a : start.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  int out = -1, err = -1;
  int inputPipe[2] = {-1, -1};
  int master = -1, slave = -1;
  const auto closeAll = [&] {
    for (int fd : {out, err, inputPipe[0], inputPipe[1], master, slave}) {
      if (fd >= 0) close(fd);
    }
  };
  if (!start.out.empty() && (out = OpenForWriting(start.out)) < 0) {
    whyNotStarted_ = "cannot write " + start.out.string() + ": " + std::strerror(errno);
  } else if (!start.err.empty() && start.err != start.out &&
             (err = OpenForWriting(start.err)) < 0) {
    whyNotStarted_ = "cannot write " + start.err.string() + ": " + std::strerror(errno);
  } else if (start.input && pipe2(inputPipe, O_CLOEXEC) != 0) {
    whyNotStarted_ = std::string("no pipe for its standard input: ") + std::strerror(errno);
  } else if (start.terminal && (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0 ||
                                fcntl(master, F_SETFD, FD_CLOEXEC) != 0 ||
                                fcntl(slave, F_SETFD, FD_CLOEXEC) != 0)) {
    whyNotStarted_ = std::string("no terminal for it: ") + std::strerror(errno);
  }
  if (!whyNotStarted_.empty()) {
    closeAll();
    return;
  }
  if (!start.err.empty() && start.err == start.out) err = out;
  const std::string folder = start.folder.string();
  const pid_t parent = getpid();

  const pid_t pid = fork();
  if (pid == 0) {
    // A session leader leads its group too, and may not lead one before.
    if (slave < 0) setpgid(0, 0);
    // The test process may have died before the signal was asked for: then nobody would
    // send it.
    if (prctl(PR_SET_PDEATHSIG, start.deathSignal) != 0 || getppid() != parent) _exit(127);
    if (slave >= 0) {
      if (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) != 0) ChildFails("cannot take its terminal");
      for (int fd = 0; fd <= 2; ++fd) {
        if (dup2(slave, fd) < 0) ChildFails("cannot put its terminal in place");
      }
    }
    if (err >= 0 && dup2(err, 2) < 0) ChildFails("cannot put its standard error in place");
    if (out >= 0 && dup2(out, 1) < 0) ChildFails("cannot put its standard output in place");
    if (inputPipe[0] >= 0 && dup2(inputPipe[0], 0) < 0) ChildFails("cannot put its input in place");
    for (int fd : start.keep) {
      if (fcntl(fd, F_SETFD, 0) != 0) ChildFails("cannot keep a descriptor open");
    }
    if (!folder.empty() && chdir(folder.c_str()) != 0) ChildFails("cannot change folder");
    execve(program.c_str(), argv.data(), envp.data());
    ChildFails("cannot run the program");
  }
  const int forkError = errno;
  if (err >= 0 && err != out) close(err);
  if (out >= 0) close(out);
  if (inputPipe[0] >= 0) close(inputPipe[0]);
  if (slave >= 0) close(slave);
  if (pid < 0) {
    if (inputPipe[1] >= 0) close(inputPipe[1]);
    if (master >= 0) close(master);
    whyNotStarted_ = std::string("fork failed: ") + std::strerror(forkError);
    return;
  }
  // Whichever of the two runs first; the child's own call may come late. One that is to lead
  // a session makes its group itself.
  if (slave < 0) setpgid(pid, pid);
  pid_ = pid;
  input_ = inputPipe[1];
  terminal_ = master;
}

TiedChild::~TiedChild() {
  End();
  if (input_ >= 0) close(input_);
  if (terminal_ >= 0) close(terminal_);
}

bool TiedChild::Running() {
  if (pid_ <= 0 || ended_) return false;
  siginfo_t info{};
  if (waitid(P_PID, pid_, &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
    if (errno == EINTR) return true;
    ADD_FAILURE() << "waiting for " << Outcome() << ": " << std::strerror(errno);
    ended_ = true;
    status_ = -1;
    return false;
  }
  if (info.si_pid == 0) return true;
  // It has ended. What it started in its group goes with it, while its unreaped entry still
  // holds the group's number so that the signal cannot reach anyone else's.
  kill(-pid_, SIGKILL);
  waitpid(pid_, &status_, 0);
  ended_ = true;
  if (input_ >= 0) close(input_);
  input_ = -1;
  return false;
}

int TiedChild::Wait(std::chrono::milliseconds deadline) {
  WaitUntil(std::chrono::steady_clock::now() + deadline, [this] { return !Running(); });
  return ended_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

// To its group; to the child alone while it has none yet (one about to lead a session).
void TiedChild::Signal(int signal) {
  if (kill(-pid_, signal) != 0 && errno == ESRCH) kill(pid_, signal);
}

std::string TiedChild::End(std::chrono::milliseconds grace) {
  if (!Running()) return "";
  Signal(SIGTERM);
  if (WaitUntil(std::chrono::steady_clock::now() + grace, [this] { return !Running(); })) {
    return "SIGTERM";
  }
  // A program hung in a loop may never look at its SIGTERM.
  Signal(SIGKILL);
  if (!WaitUntil(std::chrono::steady_clock::now() + KILL_DEADLINE, [this] { return !Running(); })) {
    ADD_FAILURE() << Outcome() << " " << KILL_DEADLINE.count() << " s after SIGKILL";
  }
  return "SIGKILL";
}

std::string TiedChild::Outcome() const {
  const std::string state = pid_ <= 0 ? "could not be started: " + whyNotStarted_
                            : ended_  ? DescribedStatus(status_)
                                      : "still running";
  return "`" + command_ + "` " + state;
}

bool TiedChild::Write(const std::string& text) {
  return input_ >= 0 &&
         write(input_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

int RunToEnd(const ChildStart& start, std::chrono::milliseconds deadline) {
  TiedChild child(start);
  if (!child.Started()) {
    ADD_FAILURE() << child.Outcome();
    return -1;
  }
  const int code = child.Wait(deadline);
  if (child.Running()) {
    ADD_FAILURE() << "waited " << deadline.count() << " ms for " << child.Outcome()
                  << "; ending it";
  }
  return code;
}
