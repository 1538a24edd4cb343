// The frontend's input as the machine's keys: the RetroPad's buttons and the keyboard's keys.
#pragma once
#include <cstddef>

#include "machine/host_keyboard.h"

// A RetroPad button, the key it gives and what it does, as the frontend shows it for
// remapping.
struct PadButton {
  unsigned button;  // RETRO_DEVICE_ID_JOYPAD_*
  const char* keyName;
  const char* description;
};

// The d-pad gives the arrows, A Enter, B Space, Start Esc, L and R F11 and F12.
extern const PadButton PAD_BUTTONS[];
extern const size_t PAD_BUTTON_COUNT;

// The key a frontend key code (RETROK_*) stands for, or 0 for a key the machine does not have.
KeyId KeyIdForRetroKey(unsigned retroKey);
