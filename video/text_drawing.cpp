// 8 x 8 text on the draw page, a byte position at a time with one Map Mask each.
#include "video/text_drawing.h"

#include "machine/ports.h"
#include "machine/video_bios.h"
#include "video/display_modes.h"

namespace {
// The leftmost pixel of a group of four belongs to the lowest plane, so a 4-bit group of a
// glyph row (leftmost pixel in the high bit) becomes a Map Mask by reversing its bits.
constexpr uint8_t ReversedNibble[16] = {0x0, 0x8, 0x4, 0xC, 0x2, 0xA, 0x6, 0xE,
                                        0x1, 0x9, 0x5, 0xD, 0x3, 0xB, 0x7, 0xF};

// What a half without a font draws: nothing.
constexpr uint8_t BlankTable[FONT_TABLE_BYTES] = {};

const uint8_t* Glyph(uint8_t code) {
  const uint8_t* table = FontTableBytes((code & 0x80) ? VideoState.highFont : VideoState.lowFont);
  return table + 8 * (code & 0x7F);
}

void WriteMasked(uint16_t offset, uint8_t planes, uint8_t colour) {
  outw(PORT_SEQUENCER_INDEX, static_cast<uint16_t>(planes << 8 | 0x02));
  WriteVideoMemory(offset, colour);
}

// The row's pixels from the start of x's byte: the row shifted into a 12-bit window whose
// top nibble is the first byte position, so nibble b is byte position b.
uint16_t RowWindow(uint8_t row, int k) { return static_cast<uint16_t>(row << (4 - k)); }
uint8_t Nibble(uint16_t window, int b) { return (window >> (8 - 4 * b)) & 0x0F; }

template <bool opaque>
void DrawGlyph(uint8_t code, int16_t x, int16_t y, uint8_t foreground, uint8_t background) {
  const uint8_t* glyph = Glyph(code);
  const uint16_t ux = static_cast<uint16_t>(x);
  const int k = ux % 4;
  const int positions = k == 0 ? 2 : 3;
  const uint16_t cell = RowWindow(0xFF, k);
  uint16_t offset = static_cast<uint16_t>(VideoState.drawOffset +
                                          static_cast<uint16_t>(y) * VideoState.lineBytes +
                                          ux / 4);
  for (int r = 0; r < 8; ++r) {
    const uint16_t ink = RowWindow(glyph[r], k);
    for (int b = 0; b < positions; ++b) {
      const uint8_t inked = ReversedNibble[Nibble(ink, b)];
      if (inked) WriteMasked(static_cast<uint16_t>(offset + b), inked, foreground);
      if (opaque) {
        const uint8_t rest = ReversedNibble[Nibble(cell, b) & ~Nibble(ink, b)];
        if (rest) WriteMasked(static_cast<uint16_t>(offset + b), rest, background);
      }
    }
    offset = static_cast<uint16_t>(offset + VideoState.lineBytes);
  }
}

// The glyph pixels of one character that fall inside the draw page, a pixel at a time.
// Only characters across an edge come here; the rest take the ordinary glyph routine.
void DrawGlyphClipped(uint8_t code, int x, int y, uint8_t colour) {
  const uint8_t* glyph = Glyph(code);
  const int pageWidth = VideoState.lineBytes * 4;
  for (int r = 0; r < 8; ++r) {
    const int row = y + r;
    if (row < 0 || row >= VideoState.virtualHeight) continue;
    const uint16_t rowOffset =
        static_cast<uint16_t>(VideoState.drawOffset + row * VideoState.lineBytes);
    for (int c = 0; c < 8; ++c) {
      const int column = x + c;
      if (column < 0 || column >= pageWidth || !(glyph[r] & (0x80 >> c))) continue;
      WriteMasked(static_cast<uint16_t>(rowOffset + column / 4), 1 << (column % 4), colour);
    }
  }
}
}  // namespace

void GlyphTransparent(uint8_t code, int16_t x, int16_t y, uint16_t colour) {
  DrawGlyph<false>(code, x, y, static_cast<uint8_t>(colour), 0);
}

void GlyphOpaque(uint8_t code, int16_t x, int16_t y, uint16_t foreground, uint16_t background) {
  DrawGlyph<true>(code, x, y, static_cast<uint8_t>(foreground), static_cast<uint8_t>(background));
}

void TextTransparent(const char* text, int16_t maxLength, int16_t x, int16_t y, uint16_t colour) {
  for (; maxLength != 0 && *text != 0; --maxLength, ++text, x = static_cast<int16_t>(x + 8)) {
    GlyphTransparent(static_cast<uint8_t>(*text), x, y, colour);
  }
}

void TextOpaque(const char* text, int16_t maxLength, int16_t x, int16_t y, uint16_t foreground,
                uint16_t background) {
  for (; maxLength != 0 && *text != 0; --maxLength, ++text, x = static_cast<int16_t>(x + 8)) {
    GlyphOpaque(static_cast<uint8_t>(*text), x, y, foreground, background);
  }
}

void TextTransparentClipped(const char* text, int16_t maxLength, int16_t x, int16_t y,
                            uint16_t colour) {
  const int pageWidth = VideoState.lineBytes * 4;
  int left = x;
  for (; maxLength != 0 && *text != 0; --maxLength, ++text, left += 8) {
    const bool inside =
        left >= 0 && left + 8 <= pageWidth && y >= 0 && y + 8 <= VideoState.virtualHeight;
    if (inside) {
      GlyphTransparent(static_cast<uint8_t>(*text), static_cast<int16_t>(left), y, colour);
    } else {
      DrawGlyphClipped(static_cast<uint8_t>(*text), left, y, static_cast<uint8_t>(colour));
    }
  }
}

const uint8_t* FontTableBytes(uint8_t table) {
  switch (table) {
    case BIOS_LOW_FONT: return BiosCharacterSet(3);
    case BIOS_HIGH_FONT: return BiosCharacterSet(4);
    case GAME_FONT: return videoLibrary.gameFont;
    default: return BlankTable;
  }
}

void SetFontHalf(uint8_t table, uint16_t half) {
  if (table >= FONT_TABLE_COUNT) return;
  if (half & 1) {
    VideoState.highFont = table;
  } else {
    VideoState.lowFont = table;
  }
}
