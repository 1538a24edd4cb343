#include "machine/bios_palette.h"

namespace {
constexpr uint8_t EgaColours[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

constexpr uint8_t Greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// Each ramp runs through 24 hues at one intensity and saturation: the five levels from the
// weakest component to the strongest.
constexpr uint8_t RampLevels[9][5] = {
    {0, 16, 31, 47, 63},  {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},   {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},    {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};

// The level of red, green and blue for each of the 24 hues, from blue round through
// magenta, red, yellow, green and cyan.
constexpr uint8_t Hues[24][3] = {
    {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
    {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
    {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};
}  // namespace

void DefaultPalette256(uint8_t (&entries)[256][3]) {
  int e = 0;
  for (const auto& colour : EgaColours) {
    for (int c = 0; c < 3; ++c) entries[e][c] = colour[c];
    ++e;
  }
  for (const uint8_t grey : Greys) {
    for (int c = 0; c < 3; ++c) entries[e][c] = grey;
    ++e;
  }
  for (const auto& levels : RampLevels) {
    for (const auto& hue : Hues) {
      for (int c = 0; c < 3; ++c) entries[e][c] = levels[hue[c]];
      ++e;
    }
  }
  for (; e < 256; ++e) {
    for (int c = 0; c < 3; ++c) entries[e][c] = 0;
  }
}

void DefaultPaletteEga(uint8_t (&entries)[256][3]) {
  DefaultPalette256(entries);
  for (int e = 0; e < 64; ++e) {
    entries[e][0] = static_cast<uint8_t>(42 * ((e >> 2) & 1) + 21 * ((e >> 5) & 1));
    entries[e][1] = static_cast<uint8_t>(42 * ((e >> 1) & 1) + 21 * ((e >> 4) & 1));
    entries[e][2] = static_cast<uint8_t>(42 * (e & 1) + 21 * ((e >> 3) & 1));
  }
}
