// The window's keys as the machine's: an SDL scancode as the key's scancode set 1 make code
// (with KEY_EXTENDED for the keys sent behind E0h), or 0 for a key the machine does not have.
#pragma once
#include <SDL_scancode.h>

#include "machine/host_keyboard.h"

KeyId KeyIdForScancode(SDL_Scancode scancode);
