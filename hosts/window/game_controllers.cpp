/*
 * Turns controller buttons into keys and keeps a list of open controllers in step with SDL's
 * device events. A button is looked up as a PadAction, whose key comes from KeyIdForPadAction. The
 * window host calls Open after SDL_Init, passes on arrivals and removals while it pumps events,
 * and calls Close before SDL_Quit.
 */
#include "hosts/window/game_controllers.h"

#include <algorithm>
#include <cstdio>

#include "hosts/common/pad_buttons.h"

namespace {

struct ButtonAction {
  SDL_GameControllerButton button;
  PadAction action;
};

// SDL names a controller's buttons by their labels, so A is the button marked A, whichever
// side it sits on.
constexpr ButtonAction BUTTON_ACTIONS[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, PadAction::Up},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadAction::Down},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadAction::Left},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadAction::Right},
    {SDL_CONTROLLER_BUTTON_A, PadAction::ChooseWithEnter},
    {SDL_CONTROLLER_BUTTON_B, PadAction::ChooseWithSpace},
    {SDL_CONTROLLER_BUTTON_START, PadAction::TitleMenu},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadAction::Darker},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadAction::Brighter},
};

}  // namespace

KeyId KeyIdForControllerButton(uint8_t button) {
  for (const ButtonAction& entry : BUTTON_ACTIONS) {
    if (entry.button == button) return KeyIdForPadAction(entry.action);
  }
  // The window host ignores id 0, so a button outside the table does nothing.
  return 0;
}

bool GameControllers::Open(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    error = SDL_GetError();
    return false;
  }
  // Set only on success, so that Close quits the subsystem only when it was started here.
  started_ = true;
  return true;
}

void GameControllers::DeviceEvent(const SDL_ControllerDeviceEvent& device) {
  if (device.type == SDL_CONTROLLERDEVICEADDED) {
    // Added names a device index; a controller already open is not opened again.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device.which);
    if (SDL_GameControllerFromInstanceID(id) != nullptr) return;
    SDL_GameController* controller = SDL_GameControllerOpen(device.which);
    if (controller == nullptr) {
      const char* name = SDL_GameControllerNameForIndex(device.which);
      std::fprintf(stderr, "brakkel: cannot use the game controller %s: %s\n",
                   name != nullptr ? name : "without a name", SDL_GetError());
      return;
    }
    // Only controllers opened here enter the list, and each stays until it is removed or Close
    // runs.
    open_.push_back(controller);
  } else if (device.type == SDL_CONTROLLERDEVICEREMOVED) {
    // Removed gives the instance id.
    SDL_GameController* controller = SDL_GameControllerFromInstanceID(device.which);
    const auto at = std::find(open_.begin(), open_.end(), controller);
    if (controller == nullptr || at == open_.end()) return;
    // Leaves the list before it is closed, so Close cannot close the same handle a second time.
    open_.erase(at);
    SDL_GameControllerClose(controller);
  }
}

// Runs twice in the window host, by its call and again from the destructor; the emptied list and
// cleared flag make the second run do nothing. Controllers are closed while the subsystem is still
// up.
void GameControllers::Close() {
  for (SDL_GameController* controller : open_) SDL_GameControllerClose(controller);
  open_.clear();
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  started_ = false;
}
