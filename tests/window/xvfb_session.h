// A private X server for the window's tests: Xvfb on a display it picks itself, programs
// started on it, and xdotool to find, focus and type into their windows.
#pragma once
#include <sys/types.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

bool OnPath(const std::string& program);
std::string ReadFile(const std::filesystem::path& path);

// A child process with DISPLAY set; killed if the test leaves it running. With an output
// file, its standard output goes there.
class Child {
 public:
  Child(const std::vector<std::string>& args, const std::string& display,
        const std::filesystem::path& output = {});
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  pid_t Pid() const { return pid_; }
  // The exit code, or -1 when it has not ended within the timeout (or died of a signal).
  int Wait(std::chrono::milliseconds timeout);

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
};

// The exit code of a short command run with the display set.
int RunCommand(const std::vector<std::string>& args, const std::string& display);

// Skips the test where Xvfb or xdotool is missing.
class WindowUnderXvfb : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The window named "Brakkel", once it is mapped, given the keyboard focus.
  bool FocusBrakkelWindow();
  std::string RootWindow();
  int Xdotool(std::vector<std::string> args);

  std::filesystem::path folder_;  // a scratch folder with window/ and replay/ in it
  std::string display_;
  std::string window_;

 private:
  void StartXvfb();
  pid_t xvfb_ = -1;
};
