#include "tests/window/xvfb_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/written_files.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr auto POLL_INTERVAL = 20ms;
constexpr auto WINDOW_DEADLINE = 15s;
constexpr auto XVFB_DEADLINE = 10s;
constexpr auto TAKEN_DEADLINE = 10s;
constexpr auto PLAY_DEADLINE = 15s;
// How long a Space is given to end a message before it is taken to have been thrown away.
constexpr auto ANSWER_INTERVAL = 500ms;
constexpr size_t SEEN_LIMIT = 3000;

std::string Joined(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) text += (text.empty() ? "" : " ") + a;
  return text;
}

std::string Described(int status) {
  if (WIFEXITED(status)) return "exited with code " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "ended with status " + std::to_string(status);
}

// The end of a long text, which is where a failure shows.
std::string Tail(const std::string& text) {
  if (text.size() <= SEEN_LIMIT) return text;
  return "..." + text.substr(text.size() - SEEN_LIMIT);
}

bool PollUntil(std::chrono::milliseconds deadline, const std::function<bool()>& condition,
               Child* program) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    if (condition()) return true;
    if (program != nullptr && !program->Running()) return condition();
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(POLL_INTERVAL);
  }
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Starts a program that dies at the test process's death with the given signal; fds lists
// (from, to) descriptors to put in place in the child, and a folder given is its current one.
// -1 when it cannot be started.
pid_t SpawnTiedToParent(const std::vector<std::string>& args,
                        const std::vector<std::string>& environment,
                        const std::vector<std::pair<int, int>>& fds, int deathSignal,
                        const fs::path& folder = {}) {
  // Everything the child needs is made before the fork: after it, only calls that are safe
  // in a copy of a process.
  const std::string program = FindOnPath(args.at(0));
  if (program.empty()) return -1;
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, deathSignal);
  // The parent may have died before the line above: then nobody would send the signal.
  if (getppid() != parent) _exit(127);
  for (const auto& [from, to] : fds) {
    if (from == to) {
      fcntl(to, F_SETFD, 0);
    } else if (dup2(from, to) < 0) {
      _exit(127);
    }
  }
  if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
  execve(program.c_str(), argv.data(), envp.data());
  _exit(127);
}

// SIGTERM, then SIGKILL once the grace has passed; reaps it. The wait status.
int EndProcess(pid_t pid, std::chrono::milliseconds grace) {
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) == pid) return status;
  kill(pid, SIGTERM);
  const auto until = std::chrono::steady_clock::now() + grace;
  while (std::chrono::steady_clock::now() < until) {
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(10ms);
  }
  // A hung program may never look at its SIGTERM.
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return status;
}

}  // namespace

Child::Child(const std::vector<std::string>& args, const std::string& display,
             const fs::path& output, const fs::path& folder)
    : command_(Joined(args)) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "LSAN_OPTIONS=", 13) != 0) {
      env.emplace_back(*e);
    }
  }
  env.push_back("DISPLAY=" + display);
  // Only a sanitizer build reads it: the system libraries behind a window leak a little.
  env.push_back(std::string("LSAN_OPTIONS=suppressions=") + WINDOW_LSAN_SUPPRESSIONS);
  std::vector<std::pair<int, int>> fds;
  int outputFd = -1;
  if (!output.empty()) {
    outputFd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (outputFd < 0) return;
    fds.emplace_back(outputFd, 1);
  }
  pid_ = SpawnTiedToParent(args, env, fds, SIGKILL, folder);
  if (outputFd >= 0) close(outputFd);
}

int Child::Wait(std::chrono::milliseconds timeout) {
  PollUntil(timeout, [this] { return !Running(); }, nullptr);
  return ended_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

bool Child::Running() {
  if (pid_ <= 0 || ended_) return false;
  if (waitpid(pid_, &status_, WNOHANG) != pid_) return true;
  ended_ = true;
  return false;
}

std::string Child::Outcome() const {
  const std::string state = pid_ <= 0 ? "could not be started"
                            : ended_  ? Described(status_)
                                      : "still running";
  return "`" + command_ + "` " + state;
}

void Child::Stop(std::chrono::milliseconds grace) {
  if (!Running()) return;
  status_ = EndProcess(pid_, grace);
  ended_ = true;
}

int RunCommand(const std::vector<std::string>& args, const std::string& display,
               std::chrono::milliseconds deadline) {
  Child child(args, display);
  const int code = child.Wait(deadline);
  if (child.Running()) {
    ADD_FAILURE() << "waited " << deadline.count() << " ms for " << child.Outcome()
                  << "; ending it";
  }
  return code;
}

::testing::AssertionResult WaitFor(const std::string& what, Child& program,
                                   std::chrono::milliseconds deadline,
                                   const std::function<bool()>& condition,
                                   const std::function<std::string()>& seen) {
  const auto start = std::chrono::steady_clock::now();
  if (PollUntil(deadline, condition, &program)) return ::testing::AssertionSuccess();
  const auto waited =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                            start);
  return ::testing::AssertionFailure()
         << "waited " << waited.count() << " ms (deadline " << deadline.count() << " ms) for "
         << what << "; " << program.Outcome() << "; saw:\n"
         << Tail(seen());
}

int RecordedCount(const fs::path& recording, const std::string& event) {
  int count = 0;
  std::stringstream lines(WrittenSoFar(recording));
  for (std::string line; std::getline(lines, line);) {
    const size_t space = line.find(' ');
    if (space != std::string::npos && line.substr(space + 1) == event) ++count;
  }
  return count;
}

int TracedFrames(const fs::path& trace) {
  const std::string text = ReadFile(trace);
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

void WindowUnderXvfb::SetUp() {
  if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
  std::string pattern = (fs::temp_directory_path() / "brakkel-window.XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  folder_ = pattern;
  fs::create_directory(folder_ / "window");
  fs::create_directory(folder_ / "replay");
  StartXvfb();
}

void WindowUnderXvfb::TearDown() {
  if (xvfb_ > 0) EndProcess(xvfb_, 5s);
  if (folder_.empty()) return;
  std::error_code error;
  fs::remove_all(folder_, error);
  if (error) ADD_FAILURE() << "cannot remove the scratch folder " << folder_ << ": " << error.message();
}

// Xvfb picks a free display itself and writes its number to the pipe once it is ready.
void WindowUnderXvfb::StartXvfb() {
  int pipeFds[2];
  ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
  const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const std::string fd = std::to_string(pipeFds[1]);
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  // -noreset: a server that resets when its last client leaves refuses the next one
  // for a moment. It is ended by SIGTERM even at the test's death, so that it removes its
  // lock file and socket.
  xvfb_ = SpawnTiedToParent({"Xvfb", "-displayfd", fd, "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp", "-noreset"},
                            env, {{pipeFds[1], pipeFds[1]}, {devNull, 2}}, SIGTERM);
  close(pipeFds[1]);
  close(devNull);
  if (xvfb_ <= 0) close(pipeFds[0]);
  ASSERT_GT(xvfb_, 0) << "cannot start Xvfb";
  pollfd ready{pipeFds[0], POLLIN, 0};
  std::string number;
  const auto until = std::chrono::steady_clock::now() + XVFB_DEADLINE;
  bool ended = false;
  while (!ended) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) != 1) break;
    char c;
    ended = read(pipeFds[0], &c, 1) != 1 || c == '\n';
    if (!ended) number += c;
  }
  close(pipeFds[0]);
  int status = 0;
  const bool exited = waitpid(xvfb_, &status, WNOHANG) == xvfb_;
  if (exited) xvfb_ = -1;
  ASSERT_TRUE(ended && !number.empty())
      << "waited " << std::chrono::duration_cast<std::chrono::seconds>(XVFB_DEADLINE).count()
      << " s for Xvfb to name its display; it gave '" << number << "' and "
      << (exited ? Described(status) : "is still running");
  display_ = ":" + number;
}

::testing::AssertionResult WindowUnderXvfb::FocusBrakkelWindow(Child& program) {
  const fs::path out = folder_ / "window-id";
  int lastCode = 0;
  const auto found = WaitFor(
      "a visible window named Brakkel", program, WINDOW_DEADLINE,
      [&] {
        Child search({"xdotool", "search", "--onlyvisible", "--name", "^Brakkel$"}, display_,
                     out);
        lastCode = search.Wait(5s);
        window_ = FirstLine(ReadFile(out));
        return lastCode == 0 && !window_.empty();
      },
      [&] { return "xdotool search ended with " + std::to_string(lastCode); });
  if (!found) return found;
  const int focused = RunCommand({"xdotool", "windowfocus", "--sync", window_}, display_);
  if (focused != 0) {
    return ::testing::AssertionFailure()
           << "xdotool windowfocus --sync " << window_ << " gave " << focused;
  }
  return ::testing::AssertionSuccess();
}

std::string WindowUnderXvfb::RootWindow() {
  const fs::path out = folder_ / "root-id";
  Child search({"xdotool", "search", "--maxdepth", "0", "--name", ""}, display_, out);
  if (search.Wait(5s) != 0) return {};
  return FirstLine(ReadFile(out));
}

int WindowUnderXvfb::Xdotool(std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  return RunCommand(args, display_);
}

::testing::AssertionResult WindowUnderXvfb::TapAndWaitUntilTaken(Child& program,
                                                                 const std::string& key,
                                                                 const std::string& recordedKey,
                                                                 const fs::path& recording) {
  const std::string release = "up " + recordedKey;
  const int before = RecordedCount(recording, release);
  const int typed = Xdotool({"key", key});
  if (typed != 0) return ::testing::AssertionFailure() << "xdotool key " << key << " gave " << typed;
  return WaitFor(
      "the program to take the release of " + recordedKey + " (\"" + release + "\" in the recording)",
      program, TAKEN_DEADLINE, [&] { return RecordedCount(recording, release) > before; },
      [&] { return WrittenSoFar(recording); });
}

::testing::AssertionResult WindowUnderXvfb::AnswerMessageUntilPlay(Child& game,
                                                                   const fs::path& trace,
                                                                   const fs::path& recording) {
  const int framesBefore = TracedFrames(trace);
  int presses = 0;
  const auto until = std::chrono::steady_clock::now() + PLAY_DEADLINE;
  while (std::chrono::steady_clock::now() < until && game.Running()) {
    const int typed = Xdotool({"key", "space"});
    if (typed != 0) return ::testing::AssertionFailure() << "xdotool key space gave " << typed;
    ++presses;
    if (PollUntil(ANSWER_INTERVAL, [&] { return TracedFrames(trace) > framesBefore; }, &game)) {
      return ::testing::AssertionSuccess();
    }
  }
  return ::testing::AssertionFailure()
         << "pressed Space " << presses << " times over "
         << std::chrono::duration_cast<std::chrono::seconds>(PLAY_DEADLINE).count()
         << " s to end a message, waiting for a frame after frame " << framesBefore
         << "; the trace has " << TracedFrames(trace) << "; " << game.Outcome()
         << "; the recording:\n"
         << Tail(WrittenSoFar(recording));
}
