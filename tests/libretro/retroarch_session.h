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
  // A key (by its X name: "x", "Down") that reaches the game as `gameKey` (the game's name:
  // "Enter", for x is the RetroPad's A in RetroArch's default binds): down, held until the
  // core has handed it to the game (its "brakkel: key Enter down" line in the log, which the
  // tests' level of logging lets through), then up, and back once the game has it up too. A key down and
  // up between two of RetroArch's input polls would never reach the game; a frame can take
  // far longer than a fixed hold on a loaded machine. False, with a failure that says what
  // was waited for and what was seen, when the game was not handed it within 10 s. A key up
  // that does not come because RetroArch ended (the key quit the game) is no failure.
  bool Tap(const std::string& key, const std::string& gameKey);
  // A key of RetroArch's own (its hotkeys: "space" for fast-forward, "Scroll_Lock"): down,
  // held until `sign` is once more in RetroArch's log than before the key went down, then up,
  // and back once RetroArch has seen it up (SawEveryKey). False, with a failure, when the sign
  // did not come within 10 s.
  bool TapForRetroArch(const std::string& key, const std::string& sign);
  // Taps 1, a key RetroArch leaves to the game and the game's menus pass over, and waits until
  // the game has had it up: RetroArch has then read every key event sent before it. Without
  // it a key of RetroArch's pressed again at once may be read as held on, its release and its
  // press in one frame's events.
  bool SawEveryKey() { return Tap("1", "1"); }
  // How often `text` is in RetroArch's log now.
  size_t LogCount(const std::string& text) const;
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
