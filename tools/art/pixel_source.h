// Sprites as pixel rows with a key of palette colours, and the font as 8 x 8 glyph pictures.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/art/palette_source.h"

struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height colour indices, row-major
};

// "size W H", then "key C COLOUR" lines (C one character, COLOUR a palette name, NAME[k] or
// an index), then "rows" and H rows of W key characters. "." is the see-through key and the
// only one that gives colour 0.
PixelImage ReadSpriteSource(const std::string& path, const PaletteSource& palette);

constexpr int FONT_FILE_BYTES = 1024;
// "glyph CODE [LABEL]" followed by 8 rows of 8 characters, "X" inked and "." clear; codes 0
// to 127, each at most once; codes not given are blank.
std::vector<uint8_t> ReadFontSource(const std::string& path);
