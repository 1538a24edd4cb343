// The page's keys as the machine's: a KeyboardEvent.code ("ArrowLeft", "KeyA", "F11") as the
// key's scancode set 1 make code (with KEY_EXTENDED for the keys sent behind E0h), or 0 for a
// key the machine does not have.
#pragma once
#include <string_view>

#include "machine/host_keyboard.h"

KeyId KeyIdForWebCode(std::string_view code);
// The first code that gives the key (Enter's is "Enter", not the keypad's), or "" for none.
std::string_view WebCodeForKeyId(KeyId id);
