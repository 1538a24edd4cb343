// The game's font.
#pragma once
#include <cstdint>

// The font file's 1024 bytes as last loaded.
extern uint8_t FontBuffer[1024];

// Reads the font file into FontBuffer and installs it for character codes 0 to 127.
void LoadFont(const char* fileName);
