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
// Keeps a reference to the caller's 1024-byte table: half bit 0 clear for codes 0-127,
// set for 128-255.
void SetFontHalf(const uint8_t* table, uint16_t half);
