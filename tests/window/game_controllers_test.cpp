// The window's set of open controllers as SDL's virtual controllers are plugged in and pulled
// out: one pulled out is no longer held (it would be closed a second time at the end, after
// SDL has freed it), the others stay, and one plugged in again is opened again. No window
// is needed: only SDL's controller support is started.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <string>
#include <vector>

#include "hosts/window/game_controllers.h"
#include "tests/support/waits.h"

namespace {

// SDL reports a virtual controller's arrival and departure at its next event pump.
constexpr std::chrono::seconds EVENT_DEADLINE{5};

class OpenControllers : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(controllers_.Open(error)) << error;
  }
  void TearDown() override {
    for (int& device : devices_) {
      if (device >= 0) SDL_JoystickDetachVirtual(device);
    }
    controllers_.Close();
    SDL_Quit();
  }

  // Plugs in a virtual controller; its device index, or -1.
  int PlugIn() {
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
    EXPECT_GE(device, 0) << "cannot plug in SDL's virtual controller: " << SDL_GetError();
    if (device >= 0) devices_.push_back(device);
    return device;
  }
  // Pulls out the controller plugged in as the n-th (from 0).
  void PullOut(size_t n) {
    ASSERT_LT(n, devices_.size());
    ASSERT_EQ(SDL_JoystickDetachVirtual(devices_[n]), 0) << SDL_GetError();
    devices_[n] = -1;
    // The indices of the devices behind it move down by one, as SDL's do.
    for (size_t i = n + 1; i < devices_.size(); ++i) {
      if (devices_[i] >= 0) --devices_[i];
    }
  }

  // Hands SDL's controller events to the set until it holds `count`; false, with what it
  // holds, when the deadline comes first.
  ::testing::AssertionResult Holds(size_t count) {
    const bool reached =
        WaitUntil(std::chrono::steady_clock::now() + EVENT_DEADLINE, [&] {
          SDL_Event event;
          while (SDL_PollEvent(&event)) {
            if (event.type == SDL_CONTROLLERDEVICEADDED ||
                event.type == SDL_CONTROLLERDEVICEREMOVED) {
              controllers_.DeviceEvent(event.cdevice);
            }
          }
          return controllers_.OpenCount() == count;
        });
    if (reached) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "waited " << EVENT_DEADLINE.count() << " s for " << count
           << " open controllers; the set holds " << controllers_.OpenCount();
  }

  GameControllers controllers_;
  std::vector<int> devices_;
};

TEST_F(OpenControllers, OnePulledOutIsNoLongerHeldAndTheOthersStay) {
  ASSERT_GE(PlugIn(), 0);
  ASSERT_GE(PlugIn(), 0);
  ASSERT_TRUE(Holds(2));
  PullOut(0);
  ASSERT_TRUE(Holds(1));
  // The one left is open and answers; the one pulled out is closed.
  ASSERT_EQ(SDL_NumJoysticks(), 1);
  EXPECT_NE(SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(0)), nullptr);
  PullOut(1);
  ASSERT_TRUE(Holds(0));
  // Plugged in again, it is opened again.
  ASSERT_GE(PlugIn(), 0);
  EXPECT_TRUE(Holds(1));
}

}  // namespace
