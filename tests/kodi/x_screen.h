// What an X display's screen shows, as RGB, for comparing it with the game's pictures (apart,
// since Xlib's macros clash with GoogleTest's names).
#pragma once
#include <string>

#include "tests/libretro/rgb_picture.h"

// The whole screen of the display; false when the display cannot be opened or read.
bool GrabScreen(const std::string& display, RgbPicture& picture);
