// Game controllers in the window host, through SDL's virtual controller: each mapped button
// reaches the machine as its key, a controller pulled out lets go of its keys and one plugged
// in again works, and while a script plays the controller is ignored. The window host runs in
// this process on SDL's dummy video driver, so no display is needed; the program on the
// machine plugs the controller in and presses its buttons, frame by frame.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "hosts/common/host_options.h"
#include "hosts/common/script.h"
#include "hosts/window/game_controllers.h"
#include "hosts/window/window_host.h"
#include "machine/keyboard.h"
#include "machine/logical_clock.h"
#include "video/display_modes.h"

namespace {

constexpr uint8_t BREAK_BIT = 0x80;
// Logical ms, which the window keeps in step with the wall clock. A button reaches the
// machine within two frames; one that has not in this long never will.
constexpr int64_t WAIT_MS = 3000;

std::string Printable(const std::string& keystroke) {
  std::string text;
  for (char c : keystroke) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned>(static_cast<uint8_t>(c)));
    text += (text.empty() ? "" : " ") + std::string(hex);
  }
  return text;
}

// What the program on the machine sees, frame by frame: the controller byte's changes and
// the keystrokes, each with its logical ms.
class MachineWatch {
 public:
  // Runs frames until the condition holds; a test failure naming what it waited for and
  // what it saw when WAIT_MS pass first.
  bool FramesUntil(const std::string& what, const std::function<bool()>& condition) {
    const int64_t until = LogicalMs() + WAIT_MS;
    while (!condition()) {
      if (LogicalMs() >= until) {
        ADD_FAILURE() << "waited " << WAIT_MS << " ms of the machine's clock for " << what
                      << "; the machine saw:\n"
                      << seen_.str();
        return false;
      }
      Frame();
    }
    return true;
  }
  bool PortBecomes(const std::string& what, uint8_t value) {
    return FramesUntil(what + " (controller byte " + std::to_string(value) + ")",
                       [&] { return port_ == value; });
  }
  // The keystrokes since the last call.
  std::vector<std::string> TakeKeystrokes() { return std::exchange(keystrokes_, {}); }

 private:
  void Frame() {
    WaitRetrace();
    const uint8_t port = ReadScancodePort();
    if (port != port_) seen_ << LogicalMs() << " port " << static_cast<int>(port) << "\n";
    port_ = port;
    for (std::string stroke = TakeKey(); !stroke.empty(); stroke = TakeKey()) {
      seen_ << LogicalMs() << " keystroke " << Printable(stroke) << "\n";
      keystrokes_.push_back(stroke);
    }
  }

  uint8_t port_ = 0;
  std::vector<std::string> keystrokes_;
  std::ostringstream seen_;
};

// SDL's virtual controller, plugged in from the program on the machine.
class VirtualPad {
 public:
  // Plugs it in and waits until the window host has opened it.
  bool PlugIn(MachineWatch& watch) {
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
    if (device < 0) {
      ADD_FAILURE() << "cannot plug in SDL's virtual controller: " << SDL_GetError();
      return false;
    }
    device_ = device;
    instance_ = SDL_JoystickGetDeviceInstanceID(device);
    return watch.FramesUntil("the window host to open the controller it was told of",
                             [&] { return SDL_GameControllerFromInstanceID(instance_); });
  }
  void Set(SDL_GameControllerButton button, bool down) {
    SDL_GameController* controller = SDL_GameControllerFromInstanceID(instance_);
    ASSERT_NE(controller, nullptr) << "the window host has closed the controller";
    ASSERT_EQ(SDL_JoystickSetVirtualButton(SDL_GameControllerGetJoystick(controller), button,
                                           down ? 1 : 0),
              0)
        << SDL_GetError();
  }
  void PullOut() {
    ASSERT_EQ(SDL_JoystickDetachVirtual(device_), 0) << SDL_GetError();
    device_ = -1;
  }
  ~VirtualPad() {
    if (device_ >= 0) SDL_JoystickDetachVirtual(device_);
  }

 private:
  int device_ = -1;
  SDL_JoystickID instance_ = -1;
};

std::function<void()> scenario;

int ScenarioProgram() {
  if (OpenMode(4) == 0) ADD_FAILURE() << "mode 4 refused";
  scenario();
  return 0;
}

class GameControllerInTheWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // The dummy driver's window never has the focus, which SDL otherwise wants before it
    // passes on a controller's buttons.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
  }
  void TearDown() override {
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS");
    scenario = nullptr;
  }
  int Run(const std::string& scriptText = "") {
    std::istringstream in(scriptText);
    Script script;
    std::string error;
    EXPECT_TRUE(ParseScript(in, script, error)) << error;
    HostOptions options;
    options.scale = 1;
    return RunWindowHost(options, script, script.startHundredths, ScenarioProgram);
  }
};

struct ButtonCase {
  SDL_GameControllerButton button;
  const char* name;
  uint8_t makeCode;
  std::string keystroke;
};

const ButtonCase BUTTONS[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, "d-pad up", 72, std::string("\0H", 2)},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "d-pad down", 80, std::string("\0P", 2)},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "d-pad left", 75, std::string("\0K", 2)},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "d-pad right", 77, std::string("\0M", 2)},
    {SDL_CONTROLLER_BUTTON_A, "A", 28, "\r"},
    {SDL_CONTROLLER_BUTTON_B, "B", 57, " "},
    {SDL_CONTROLLER_BUTTON_START, "Start", 1, "\x1b"},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "left shoulder", 87, std::string("\0\x85", 2)},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "right shoulder", 88, std::string("\0\x86", 2)},
};

// Presses and releases the button, waiting for the machine to take each; the keystrokes the
// press gave.
bool Tap(MachineWatch& watch, VirtualPad& pad, const ButtonCase& c,
         std::vector<std::string>& keystrokes) {
  watch.TakeKeystrokes();
  pad.Set(c.button, true);
  if (!watch.PortBecomes(std::string(c.name) + "'s press", c.makeCode)) return false;
  pad.Set(c.button, false);
  if (!watch.PortBecomes(std::string(c.name) + "'s release", c.makeCode | BREAK_BIT)) {
    return false;
  }
  keystrokes = watch.TakeKeystrokes();
  return true;
}

TEST_F(GameControllerInTheWindow, EachButtonGivesItsKeyAndThePadCanBePluggedInAgain) {
  scenario = [] {
    MachineWatch watch;
    VirtualPad pad;
    if (!pad.PlugIn(watch)) return;
    for (const ButtonCase& c : BUTTONS) {
      std::vector<std::string> keystrokes;
      if (!Tap(watch, pad, c, keystrokes)) return;
      EXPECT_EQ(keystrokes, std::vector<std::string>{c.keystroke}) << c.name;
    }
    // Pulled out with A held: the machine sees Enter go up.
    pad.Set(SDL_CONTROLLER_BUTTON_A, true);
    if (!watch.PortBecomes("A's press", 28)) return;
    pad.PullOut();
    if (!watch.PortBecomes("Enter's release when the controller is pulled out", 28 | BREAK_BIT)) {
      return;
    }
    VirtualPad again;
    if (!again.PlugIn(watch)) return;
    std::vector<std::string> keystrokes;
    if (!Tap(watch, again, BUTTONS[1], keystrokes)) return;
    EXPECT_EQ(keystrokes, std::vector<std::string>{BUTTONS[1].keystroke});
  };
  EXPECT_EQ(Run(), 0);
}

TEST_F(GameControllerInTheWindow, WhileAScriptPlaysTheControllerIsIgnored) {
  // Q is the script's; A is held on the controller from before Q's press until after it.
  scenario = [] {
    MachineWatch watch;
    VirtualPad pad;
    if (!pad.PlugIn(watch)) return;
    ASSERT_LT(LogicalMs(), 300) << "the controller was opened after the script's first event";
    pad.Set(SDL_CONTROLLER_BUTTON_A, true);
    if (!watch.PortBecomes("the script's Q", 16)) return;
    pad.Set(SDL_CONTROLLER_BUTTON_A, false);
    if (!watch.PortBecomes("the script's release of Q", 16 | BREAK_BIT)) return;
    EXPECT_EQ(watch.TakeKeystrokes(), std::vector<std::string>{"q"}) << "A reached the machine";
    // The script is spent: the controller counts.
    pad.Set(SDL_CONTROLLER_BUTTON_A, true);
    if (!watch.PortBecomes("A's press after the script", 28)) return;
    EXPECT_EQ(watch.TakeKeystrokes(), std::vector<std::string>{"\r"});
  };
  EXPECT_EQ(Run("300 down Q\n350 up Q\n"), 0);
}

TEST(KeyIdForControllerButton, TheRetroPadsKeysAndNoneForTheOtherButtons) {
  struct Expected {
    SDL_GameControllerButton button;
    const char* keyName;
  } const mapped[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_UP, "Up"},       {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "Down"},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "Left"},   {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "Right"},
      {SDL_CONTROLLER_BUTTON_A, "Enter"},          {SDL_CONTROLLER_BUTTON_B, "Space"},
      {SDL_CONTROLLER_BUTTON_START, "Esc"},        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "F11"},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "F12"},
  };
  for (int button = SDL_CONTROLLER_BUTTON_INVALID; button <= SDL_CONTROLLER_BUTTON_MAX;
       ++button) {
    KeyId expected = 0;
    for (const Expected& e : mapped) {
      if (e.button == button) expected = FindKeyByName(e.keyName)->id;
    }
    EXPECT_EQ(KeyIdForControllerButton(static_cast<uint8_t>(button)), expected)
        << "button " << button;
  }
}

}  // namespace
