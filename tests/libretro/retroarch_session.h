// RetroArch under a private Xvfb for the core's tests: a scratch folder that is RetroArch's
// home and holds its configuration, RetroArch started on the core in a D-Bus session of its
// own, its window found and focused, and keys typed through XTEST (xdotool). Every process
// started here is a tied child (tests/support/tied_child.h): in a process group of its own,
// dead with the test, and ended with SIGTERM, then SIGKILL, when the test ends.
#pragma once
#include <sys/types.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/tied_child.h"
#include "tests/support/xvfb_server.h"

// PulseAudio on a null sink, in a runtime folder of its own below `folder`: a sound output that
// plays at real speed with no sound card. True once it answers (`runtime` then names the folder
// for XDG_RUNTIME_DIR); false with what was seen.
bool StartPulseAudio(const std::filesystem::path& folder, std::unique_ptr<TiedChild>& process,
                     std::filesystem::path& runtime, std::string& seen);

class RetroArchUnderXvfb : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // PulseAudio on a null sink, in a runtime folder of the test's own: a sound output that
  // plays at real speed with no sound card. Waits until it answers (pactl info); false with
  // what it saw when it did not within 10 s. RetroArch started after it plays to it, and
  // is then paced by the core's audio, as at a desk, not by its frame limiter.
  bool StartPulseAudio(std::string& seen);
  // RetroArch on the core with no content, for at most maxFrames frames, then a screenshot
  // of the core's picture into screenshot_; its log into log_. Extra lines of configuration
  // and extra variables of the environment may be given.
  void StartRetroArch(int maxFrames, const std::vector<std::string>& configuration = {},
                      const std::map<std::string, std::string>& env = {},
                      const std::vector<std::string>& arguments = {});
  // Waits for RetroArch's window, puts the pointer over it and gives it the focus; false
  // with what it saw when the window did not come.
  bool FocusRetroArch(std::string& seen);
  // A key down and, a moment later, up (the moment is the key's length: several of
  // RetroArch's frames at the core's rate, far below the machine's repeat delay).
  void Tap(const std::string& key);
  // A command on RetroArch's standard input (with stdin_cmd_enable), as SAVE_STATE.
  bool Command(const std::string& command) { return retroArch_->Write(command + "\n"); }
  // Waits for RetroArch to end by itself; its exit code, -1 when it did not by the deadline.
  int WaitForRetroArch(std::chrono::milliseconds deadline);
  std::string Log() const;

  std::filesystem::path folder_;
  std::filesystem::path screenshot_;
  std::filesystem::path log_;
  std::string display_;
  std::unique_ptr<TiedChild> retroArch_;

 private:
  int Xdotool(const std::vector<std::string>& args, const std::filesystem::path& output = {});
  XvfbServer xvfb_;
  std::unique_ptr<TiedChild> pulseAudio_;
  std::filesystem::path pulseRuntime_;  // empty while PulseAudio is not up
};
