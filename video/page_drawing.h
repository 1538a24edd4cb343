// Pixels into the pages: the latch page copy, image blits, lines and a few primitives.
// Nothing clips, except the two page-clipped forms the game needs at the edges.
#pragma once
#include <cstdint>

void CopyWholePage(uint16_t source, uint16_t destination);
void BlitOpaque(const uint8_t* image, int16_t x, int16_t y, int16_t width, int16_t height);
void BlitTransparent(const uint8_t* image, int16_t x, int16_t y, int16_t width, int16_t height);
// A place for one image of a BlitTransparentEach.
struct ImageAt {
  const uint8_t* image;
  int16_t x, y;
};
// BlitTransparent of each of `count` images of one size, in order: the same bytes and the
// same registers afterwards, the set-up done once for them all.
void BlitTransparentEach(const ImageAt* images, int count, int16_t width, int16_t height);
// As BlitTransparent, but draws only the image pixels that fall inside the draw page.
void BlitTransparentClipped(const uint8_t* image, int16_t x, int16_t y, int16_t width,
                            int16_t height);
void PaintLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t colour);
void PlotPixel(int16_t x, int16_t y, uint16_t colour);
uint8_t ReadPixel(int16_t x, int16_t y);
void FillRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t colour);
int16_t CopyPageRect(uint16_t sourcePage, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                     uint16_t destinationPage, int16_t destinationX, int16_t destinationY);
