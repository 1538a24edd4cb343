// The palettes the video BIOS loads into the DAC at a mode set.
#pragma once
#include <cstdint>

// Mode 13h: 16 EGA colours, 16 greys, nine ramps of 24 hues, 8 black.
void DefaultPalette256(uint8_t (&entries)[256][3]);
// The 16-colour and text modes: the 64 EGA colours in entries 0-63 (rgbRGB, each bit a
// third or two thirds of full intensity), the rest as in mode 13h.
void DefaultPaletteEga(uint8_t (&entries)[256][3]);
