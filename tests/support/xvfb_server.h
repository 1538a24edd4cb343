// Xvfb on a display it picks itself, for the tests that need an X server of their own: started
// as a tied child, waited for with a deadline, ended with the object.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/tied_child.h"

class XvfbServer {
 public:
  // Starts Xvfb with one screen of `screen` ("1280x1024x24") and waits until it names its
  // display, which is when it takes clients. A failure when the deadline comes first or Xvfb
  // ends, saying what it gave, how it stands and what it printed (into `log`).
  ::testing::AssertionResult Start(const std::string& screen, const std::filesystem::path& log,
                                   std::chrono::milliseconds deadline = std::chrono::seconds(10));
  // Ends it, by SIGTERM first (even at the test's death), so that it removes its socket (and its
  // lock file, where it makes one).
  void Stop() { process_.reset(); }
  // As DISPLAY takes it (":12"); "" until it has started.
  const std::string& display() const { return display_; }

 private:
  std::unique_ptr<TiedChild> process_;
  std::string display_;
};
