// A host for the whole-game tests: it taps Space every 300 ms of logical time from the first
// second (Space chooses Start Game in the title menu and ends every message) and gives up
// after ten minutes; what it does at each retrace is the test's own.
#pragma once
#include <cstdint>
#include <stdexcept>

#include "machine/host_keyboard.h"
#include "machine/host_link.h"
#include "machine/logical_clock.h"

class SpaceTappingHost : public HostLink {
 public:
  void KeyboardPoll() override {
    const int64_t ms = LogicalMs();
    if (ms >= nextTap_) {
      KeyboardPressKey(space_);
      KeyboardReleaseKey(space_);
      nextTap_ = ms + 300;
    }
    if (ms > 600000) throw std::runtime_error("the game did not end within ten minutes");
  }

 private:
  KeyId space_ = FindKeyByName("Space")->id;
  int64_t nextTap_ = 1000;
};
