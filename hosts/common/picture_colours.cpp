#include "hosts/common/picture_colours.h"

// Both loops are written for the compiler's vectoriser (this file is built with it on): the
// DAC's conversion as plain arithmetic on 256 lanes, the lookup with nothing that could
// alias, so that it loads sixteen indices at once.

void DacColours(const uint8_t (&dac)[256][3], PixelLayout layout, uint32_t (&colours)[256]) {
  // The components in a row first: a whole vector of them at a time, where the three of an
  // entry side by side would not be.
  const uint8_t* components = &dac[0][0];
  uint8_t eight[256 * 3];
  for (int i = 0; i < 256 * 3; ++i) eight[i] = DacComponentTo8Bit(components[i]);
  for (int i = 0; i < 256; ++i) {
    colours[i] = uint32_t{eight[3 * i]} << layout.redShift |
                 uint32_t{eight[3 * i + 1]} << layout.greenShift |
                 uint32_t{eight[3 * i + 2]} << layout.blueShift | layout.alwaysSet;
  }
}

void IndicesToPixels(const uint8_t* __restrict indices, size_t count,
                     const uint32_t (&colours)[256], uint32_t* __restrict pixels) {
  const uint32_t* __restrict table = colours;
  for (size_t i = 0; i < count; ++i) pixels[i] = table[indices[i]];
}

void PictureToPixels(const Picture& picture, PixelLayout layout, uint32_t* pixels) {
  uint32_t colours[256];
  DacColours(picture.dac, layout, colours);
  IndicesToPixels(picture.pixels.data(), picture.pixels.size(), colours, pixels);
}
