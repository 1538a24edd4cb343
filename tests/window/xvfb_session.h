// A private X server for the window's tests: Xvfb on a display it picks itself, programs
// started on it, and xdotool to find, focus and type into their windows. Every wait has a
// deadline and says, when it fails, what it waited for and what it saw.
#pragma once
#include <sys/types.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/programs_and_files.h"
#include "tests/support/tied_child.h"
#include "tests/support/xvfb_server.h"

// A tied child (tests/support/tied_child.h) with DISPLAY set. With an output file, its
// standard output goes there; with a folder, it starts in that folder (a script's shots go
// there).
class Child : public TiedChild {
 public:
  Child(const std::vector<std::string>& args, const std::string& display,
        const std::filesystem::path& output = {}, const std::filesystem::path& folder = {});
  ~Child() { Stop(); }
  void Stop(std::chrono::milliseconds grace = std::chrono::seconds(2)) { End(grace); }
};

// The exit code of a short command run with the display set; one that has not ended by the
// deadline is a test failure naming it, and is ended.
int RunCommand(const std::vector<std::string>& args, const std::string& display,
               std::chrono::milliseconds deadline = std::chrono::seconds(10));

// Polls the condition every 20 ms until it holds. A failure when the deadline passes or the
// program ends first, saying what was awaited, how the program stands and what seen() shows.
::testing::AssertionResult WaitFor(const std::string& what, Child& program,
                                   std::chrono::milliseconds deadline,
                                   const std::function<bool()>& condition,
                                   const std::function<std::string()>& seen);

// How many times the recording shows the program took this event ("up Enter", "down Right").
int RecordedCount(const std::filesystem::path& recording, const std::string& event);
// The frames in a trace so far: its whole lines.
int TracedFrames(const std::filesystem::path& trace);

// Skips the test where Xvfb or xdotool is missing.
class WindowUnderXvfb : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The window named "Brakkel", once it is mapped, given the keyboard focus; a failure if
  // the program ends first.
  ::testing::AssertionResult FocusBrakkelWindow(Child& program);
  std::string RootWindow();
  int Xdotool(std::vector<std::string> args);

  // Types a key (an xdotool key name) and waits until the recording shows the program has
  // taken its release (the recording's key name), which comes at a later poll than the
  // press.
  ::testing::AssertionResult TapAndWaitUntilTaken(Child& program, const std::string& key,
                                                  const std::string& recordedKey,
                                                  const std::filesystem::path& recording);
  // From a message's wait into play: Space, and again while the trace shows no new frame
  // (a key taken before the wait is past its half-second mark is thrown away).
  ::testing::AssertionResult AnswerMessageUntilPlay(Child& game,
                                                    const std::filesystem::path& trace,
                                                    const std::filesystem::path& recording);

  std::filesystem::path folder_;  // a scratch folder with window/ and replay/ in it
  std::string display_;
  std::string window_;

 private:
  XvfbServer xvfb_;
};
