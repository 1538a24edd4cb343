// 8 x 8 text on the draw page, with two replaceable font halves.
#pragma once
#include <cstdint>

void TextTransparent(const char* text, int16_t maxLength, int16_t x, int16_t y, uint16_t colour);
// As TextTransparent, but draws only the glyph pixels that fall inside the draw page.
void TextTransparentClipped(const char* text, int16_t maxLength, int16_t x, int16_t y,
                            uint16_t colour);
void TextOpaque(const char* text, int16_t maxLength, int16_t x, int16_t y, uint16_t foreground,
                uint16_t background);
void GlyphTransparent(uint8_t code, int16_t x, int16_t y, uint16_t colour);
void GlyphOpaque(uint8_t code, int16_t x, int16_t y, uint16_t foreground, uint16_t background);
// Draws with one of the library's font tables (a FontTable) from now on, as a reference: a
// change to the table's bytes shows in the text drawn afterwards. Half bit 0 clear for codes
// 0-127, set for 128-255; a number that is no table is ignored.
void SetFontHalf(uint8_t table, uint16_t half);
// The 1024 bytes of a FontTable; NO_FONT (or no table) gives blank glyphs.
const uint8_t* FontTableBytes(uint8_t table);
