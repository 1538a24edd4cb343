// The video BIOS calls the game makes.
#pragma once
#include <cstdint>

constexpr uint8_t BIOS_MODE_320X200_256 = 0x13;
constexpr uint8_t BIOS_MODE_640X350_16 = 0x10;
constexpr uint8_t BIOS_MODE_TEXT_80X25 = 0x03;

// What the BIOS keeps of its own: the mode it last set and the text cursor.
struct VideoBios {
  uint8_t mode = 0;
  int cursorRow = 0;
  int cursorColumn = 0;
};

// Sets a BIOS display mode: 13h (chained 320 x 200, the default VGA palette), 10h or 03h.
void BiosSetMode(uint8_t mode);
// The 8 x 8 character set: 3 for codes 0-127, 4 for codes 128-255 (1024 bytes each).
const uint8_t* BiosCharacterSet(uint8_t which);
// Prints one line in text mode at the cursor; it also reaches the host (standard output).
void BiosPrintLine(const char* text);
