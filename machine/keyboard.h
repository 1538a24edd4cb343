// Keyboard services as the game sees them: the keyboard controller's data byte and the
// keystroke buffer.
#pragma once
#include <cstdint>
#include <string>

// The last make or break code of scancode set 1 (port 60h); 0 before any key event.
// A poll: when it reads 0, the logical clock moves 1 ms on.
uint8_t ReadScancodePort();
// The oldest waiting keystroke, removed from the buffer: one character for an ordinary
// key, a zero byte and the scan code for an extended key, or the empty text when none is
// waiting (the logical clock then moves 1 ms on). Never waits.
std::string TakeKey();
