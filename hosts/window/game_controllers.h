// Game controllers in the window, through SDL's GameController API: plugged in and pulled out
// while the game runs, their buttons given to the machine as keys by one small table.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "machine/host_keyboard.h"

// The key a controller button gives, or 0 for a button without one: the d-pad the arrows,
// A Enter, B Space, Start Esc, the left and right shoulders F11 and F12, as a RetroPad.
KeyId KeyIdForControllerButton(uint8_t button);

class GameControllers {
 public:
  ~GameControllers() { Close(); }
  // Starts SDL's controller support once SDL is on; false with SDL's reason when it cannot.
  // SDL then reports every controller already plugged in as one that has just arrived.
  bool Open(std::string& error);
  // Opens a controller that has arrived and closes one that has gone (SDL releases its
  // buttons first, so the keys they held go up).
  void DeviceEvent(const SDL_ControllerDeviceEvent& device);
  // Before SDL_Quit.
  void Close();
  // How many controllers are open now.
  size_t OpenCount() const { return open_.size(); }

 private:
  bool started_ = false;
  std::vector<SDL_GameController*> open_;
};
