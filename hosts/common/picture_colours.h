// The displayed picture as 32-bit pixels, for every host: the DAC's 256 entries turned into
// colours of the host's pixel layout once a picture, then each colour index looked up.
#pragma once
#include <cstddef>
#include <cstdint>

#include "machine/picture.h"

// Where each 8-bit component lies in a 32-bit pixel, and the bits set in every pixel (an
// opaque alpha).
struct PixelLayout {
  uint8_t redShift;
  uint8_t greenShift;
  uint8_t blueShift;
  uint32_t alwaysSet;
};

// The libretro core's and the window's: 0x00RRGGBB in a 32-bit word.
constexpr PixelLayout XRGB8888 = {16, 8, 0, 0};
// The page's ImageData: the bytes R, G, B, A in memory (a little-endian word 0xAABBGGRR).
constexpr PixelLayout RGBA_BYTES = {0, 8, 16, 0xFF000000u};

// The DAC's entries as pixels of the layout, each 6-bit component as DacComponentTo8Bit has it.
void DacColours(const uint8_t (&dac)[256][3], PixelLayout layout, uint32_t (&colours)[256]);

// count colour indices as their colours.
void IndicesToPixels(const uint8_t* indices, size_t count, const uint32_t (&colours)[256],
                     uint32_t* pixels);

// The whole picture, pixels holding picture.pixels.size() of them.
void PictureToPixels(const Picture& picture, PixelLayout layout, uint32_t* pixels);
