// ReadControls on the keyboard controller byte and the keystroke buffer.
#include "game/controls.h"

#include "assets/game_files.h"
#include "assets/palette_loader.h"
#include "game/game_state.h"
#include "machine/keyboard.h"
#include "ui/title_screen.h"

namespace {

constexpr uint8_t SCAN_ESC = 1;
constexpr uint8_t SCAN_LEFT = 75;
constexpr uint8_t SCAN_RIGHT = 77;
constexpr uint8_t SCAN_F11 = 87;
constexpr uint8_t SCAN_F12 = 88;
// A release is the press code plus 128: 75 + 128 = 203 and 77 + 128 = 205.
constexpr uint8_t SCAN_LEFT_RELEASED = 203;
constexpr uint8_t SCAN_RIGHT_RELEASED = 205;
constexpr float BRIGHTNESS_STEP = 0.1f;

// A step of -0.1 takes 1.0 to 0.9; the palette is then loaded again, as the new value is passed on
// only there.
void ChangeBrightness(float step) {
  GameSettings.brightness =
      static_cast<float>(static_cast<double>(GameSettings.brightness) + static_cast<double>(step));
  LoadPalette(PLAY_PALETTE_FILE, GameSettings.brightness);
}

}  // namespace

void ReadControls() {
  // A zero byte is read again, so the frame waits here until the port gives another value.
  uint8_t s = ReadScancodePort();
  while (s == 0) s = ReadScancodePort();
  controlsScancode = s;
  // Keys typed during play must not pile up for the next menu.
  while (!TakeKey().empty()) {
  }

  // Nothing is remembered between frames: the one byte decides.
  bool leftHeld = false;
  bool rightHeld = false;
  switch (s) {
    case SCAN_LEFT:
      leftHeld = true;
      break;
    case SCAN_RIGHT:
      rightHeld = true;
      break;
    case SCAN_LEFT_RELEASED:
      leftHeld = false;
      break;
    case SCAN_RIGHT_RELEASED:
      rightHeld = false;
      break;
    case SCAN_ESC:
      // When the menu returns, neither flag is set, so the ring stands still for this frame.
      TitleScreen();
      break;
    case SCAN_F11:
      ChangeBrightness(-BRIGHTNESS_STEP);
      break;
    case SCAN_F12:
      ChangeBrightness(BRIGHTNESS_STEP);
      break;
    default:
      break;
  }

  // Rebuilt from zero each frame: with padSpeed 5, a right press gives 5, a left press -5 and any
  // other byte 0.
  GameState.padDelta = 0;
  if (rightHeld) GameState.padDelta = GameSettings.padSpeed;
  if (leftHeld)
    GameState.padDelta = static_cast<int16_t>(GameState.padDelta - GameSettings.padSpeed);
}
