// The game's font.
#pragma once
#include <cstdint>

#include "video/display_modes.h"

// The font file's 1024 bytes as last loaded: the video library's GAME_FONT table.
inline constexpr auto& FontBuffer = videoLibrary.gameFont;

// Reads the font file into FontBuffer and installs it for character codes 0 to 127.
void LoadFont(const char* fileName);
