#include "tests/support/brakkel_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include "assets/game_files.h"
#include "tests/support/waits.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// How long a run ended at its deadline has to go by SIGTERM before SIGKILL.
constexpr auto TERM_GRACE = 2s;
// How much of what a hung run printed a failure shows.
constexpr size_t SHOWN_OUTPUT = 4000;

// In the child between fork and exec: says what failed on its standard error and gives up.
[[noreturn]] void ChildFails(const char* what) {
  const char* reason = std::strerror(errno);
  for (const char* part : {"brakkel_run: ", what, ": ", reason, "\n"}) {
    if (write(2, part, std::strlen(part)) < 0) break;
  }
  _exit(127);
}

std::string Tail(const std::string& text) {
  if (text.size() <= SHOWN_OUTPUT) return text;
  return "(...)" + text.substr(text.size() - SHOWN_OUTPUT);
}

}  // namespace

const std::vector<std::string>& GameFileNames() {
  static const std::vector<std::string> names(GAME_FILE_NAMES.begin(), GAME_FILE_NAMES.end());
  return names;
}

BrakkelRunFolder::BrakkelRunFolder() : data_(scratch_ / "data") {
  fs::create_directory(data_);
  for (const std::string& name : GameFileNames()) {
    fs::copy_file(fs::path(BRAKKEL_GAME_DIR) / name, data_ / name);
  }
}

BrakkelRunFolder::~BrakkelRunFolder() {
  if (running_ <= 0) return;
  kill(running_, SIGKILL);
  waitpid(running_, nullptr, 0);
}

int BrakkelRunFolder::Run(const std::string& arguments, std::chrono::milliseconds deadline) {
  std::vector<std::string> split;
  std::istringstream words(arguments);
  for (std::string word; words >> word;) split.push_back(word);
  if (Start(split) < 0) return -1;
  return Wait(deadline);
}

pid_t BrakkelRunFolder::Start(const std::vector<std::string>& arguments) {
  if (running_ > 0) {
    ADD_FAILURE() << command_ << " is still running in " << folder();
    return -1;
  }
  // All the child needs is made before the fork.
  std::vector<char*> argv{const_cast<char*>(BRAKKEL_EXECUTABLE)};
  command_ = "brakkel";
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
    command_ += " " + argument;
  }
  argv.push_back(nullptr);
  const std::string where = folder().string();
  const pid_t parent = getpid();

  const pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "cannot start " << command_ << ": " << std::strerror(errno);
    return -1;
  }
  if (pid == 0) {
    // Killed when the thread that started it ends, which is the test's; and if the test
    // process is gone already, nobody would ever end it.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
    if (chdir(where.c_str()) != 0) ChildFails("cannot change to the run folder");
    const int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0 || dup2(out, 1) < 0) ChildFails("cannot write out.txt");
    const int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (err < 0 || dup2(err, 2) < 0) ChildFails("cannot write err.txt");
    execv(BRAKKEL_EXECUTABLE, argv.data());
    ChildFails("cannot run " BRAKKEL_EXECUTABLE);
  }
  running_ = pid;
  return pid;
}

int BrakkelRunFolder::Wait(std::chrono::milliseconds deadline) {
  if (running_ <= 0) {
    ADD_FAILURE() << "no brakkel run to wait for in " << folder();
    return -1;
  }
  const pid_t pid = std::exchange(running_, 0);
  int status = 0;
  const bool ended = ReapBy(pid, std::chrono::steady_clock::now() + deadline, status);
  const char* endedBy = nullptr;
  if (!ended) {
    kill(pid, SIGTERM);
    endedBy = "SIGTERM";
    if (!ReapBy(pid, std::chrono::steady_clock::now() + TERM_GRACE, status)) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      endedBy = "SIGKILL";
    }
  }
  out_ = Read("out.txt");
  err_ = Read("err.txt");
  if (!ended) {
    ADD_FAILURE() << command_ << " did not end within " << deadline.count()
                  << " ms and was ended by " << endedBy << ". It printed on standard output:\n"
                  << Tail(out_) << "\nand on standard error:\n"
                  << Tail(err_);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BrakkelRunFolder::Write(const std::string& name, const std::string& text) const {
  std::ofstream(folder() / name, std::ios::binary) << text;
}

std::string BrakkelRunFolder::Read(const fs::path& name) const {
  std::ifstream in(folder() / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool BrakkelRunFolder::Exists(const fs::path& name) const { return fs::exists(folder() / name); }

std::vector<TraceFrame> ParseTrace(const std::string& text) {
  std::vector<TraceFrame> frames;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    TraceFrame frame;
    std::istringstream fields(line);
    std::string field;
    while (fields >> field) {
      const size_t equals = field.find('=');
      if (equals != std::string::npos) frame[field.substr(0, equals)] = field.substr(equals + 1);
    }
    frames.push_back(std::move(frame));
  }
  return frames;
}

std::string TraceFault(const std::string& text) {
  const std::vector<TraceFrame> frames = ParseTrace(text);
  for (size_t i = 0; i < frames.size(); ++i) {
    const auto number = frames[i].find("f");
    if (number == frames[i].end() || number->second != std::to_string(i + 1)) {
      return "line " + std::to_string(i + 1) + " is not frame " + std::to_string(i + 1);
    }
    if (frames[i].count("gam") != 1) return "frame " + std::to_string(i + 1) + " is cut short";
  }
  if (!text.empty() && text.back() != '\n') return "the last line is not ended";
  return "";
}
