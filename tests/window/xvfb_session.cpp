#include "tests/window/xvfb_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::stringstream folders(path);
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (access((folder + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

Child::Child(const std::vector<std::string>& args, const std::string& display,
             const fs::path& output) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "LSAN_OPTIONS=", 13) != 0) {
      env.emplace_back(*e);
    }
  }
  env.push_back("DISPLAY=" + display);
  // Only a sanitizer build reads it: the system libraries behind a window leak a little.
  env.push_back(std::string("LSAN_OPTIONS=suppressions=") + WINDOW_LSAN_SUPPRESSIONS);
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!output.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  }
  if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
}

Child::~Child() {
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

int Child::Wait(std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (pid_ > 0 && std::chrono::steady_clock::now() < until) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      exited_ = true;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::this_thread::sleep_for(10ms);
  }
  return -1;
}

int RunCommand(const std::vector<std::string>& args, const std::string& display) {
  Child child(args, display);
  return child.Wait(30s);
}

void WindowUnderXvfb::SetUp() {
  if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
  char pattern[] = "/tmp/brakkel-window.XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  folder_ = pattern;
  fs::create_directory(folder_ / "window");
  fs::create_directory(folder_ / "replay");
  StartXvfb();
}

void WindowUnderXvfb::TearDown() {
  if (xvfb_ > 0) {
    kill(xvfb_, SIGTERM);
    waitpid(xvfb_, nullptr, 0);
  }
  if (!folder_.empty()) fs::remove_all(folder_);
}

// Xvfb picks a free display itself and writes its number to the pipe once it is ready.
void WindowUnderXvfb::StartXvfb() {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const std::string fd = std::to_string(pipeFds[1]);
  // -noreset: a server that resets when its last client leaves refuses the next one
  // for a moment.
  const char* argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen",  "0",
                        "1280x1024x24", "-nolisten",  "tcp",      "-noreset", nullptr};
  const int spawned =
      posix_spawnp(&xvfb_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  ASSERT_EQ(spawned, 0) << "cannot start Xvfb";
  pollfd ready{pipeFds[0], POLLIN, 0};
  std::string number;
  while (poll(&ready, 1, 10000) == 1) {
    char c;
    if (read(pipeFds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(pipeFds[0]);
  ASSERT_FALSE(number.empty()) << "Xvfb gave no display";
  display_ = ":" + number;
}

bool WindowUnderXvfb::FocusBrakkelWindow() {
  const auto until = std::chrono::steady_clock::now() + 15s;
  while (std::chrono::steady_clock::now() < until) {
    const std::string out = (folder_ / "window-id").string();
    const std::string command = "DISPLAY=" + display_ +
                                " xdotool search --onlyvisible --name '^Brakkel$' > " + out +
                                " 2>/dev/null";
    if (std::system(command.c_str()) == 0) {
      std::string id = ReadFile(out);
      id = id.substr(0, id.find('\n'));
      if (!id.empty()) {
        window_ = id;
        return RunCommand({"xdotool", "windowfocus", "--sync", id}, display_) == 0;
      }
    }
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

std::string WindowUnderXvfb::RootWindow() {
  const std::string out = (folder_ / "root-id").string();
  const std::string command =
      "DISPLAY=" + display_ + " xdotool search --maxdepth 0 --name '' > " + out + " 2>/dev/null";
  if (std::system(command.c_str()) != 0) return {};
  const std::string id = ReadFile(out);
  return id.substr(0, id.find('\n'));
}

int WindowUnderXvfb::Xdotool(std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  return RunCommand(args, display_);
}
