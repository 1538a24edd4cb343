// Single pixels and filled rectangles on the draw page.
#include <algorithm>

#include "machine/ports.h"
#include "video/display_modes.h"
#include "video/page_drawing.h"
#include "video/span.h"

namespace {
// Finds the byte of a pixel on the draw page for PlotPixel and ReadPixel, which then pick its
// plane from x mod 4. FillRect works row by row through PaintSpan instead.
uint16_t PixelOffset(uint16_t x, uint16_t y) {
  return static_cast<uint16_t>(VideoState.drawOffset + y * VideoState.lineBytes + x / 4);
}
}  // namespace

void PlotPixel(int16_t x, int16_t y, uint16_t colour) {
  const uint16_t ux = static_cast<uint16_t>(x);
  // Map Mask takes one bit per plane: x = 6 is plane 2, mask 04h.
  outw(PORT_SEQUENCER_INDEX, static_cast<uint16_t>((1 << (ux % 4)) << 8 | 0x02));
  WriteVideoMemory(PixelOffset(ux, static_cast<uint16_t>(y)), static_cast<uint8_t>(colour));
}

uint8_t ReadPixel(int16_t x, int16_t y) {
  const uint16_t ux = static_cast<uint16_t>(x);
  // Read Map Select takes the plane's number, not a bit mask as for writing.
  outw(PORT_GRAPHICS_INDEX, static_cast<uint16_t>((ux % 4) << 8 | 0x04));
  return ReadVideoMemory(PixelOffset(ux, static_cast<uint16_t>(y)));
}

void FillRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t colour) {
  // The corners may come in either order, but PaintSpan needs left no greater than right.
  const uint16_t left = static_cast<uint16_t>(std::min(x1, x2));
  const uint16_t right = static_cast<uint16_t>(std::max(x1, x2));
  const int top = std::min(y1, y2);
  const int bottom = std::max(y1, y2);
  uint16_t row = static_cast<uint16_t>(VideoState.drawOffset + top * VideoState.lineBytes);
  for (int y = top; y <= bottom; ++y) {
    PaintSpan(row, left, right, static_cast<uint8_t>(colour));
    row = static_cast<uint16_t>(row + VideoState.lineBytes);
  }
}
