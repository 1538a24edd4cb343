// PaintLine: vertical and horizontal lines directly, any other line with a 16-bit
// fraction accumulator and no multiplication or division per pixel.
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "machine/ports.h"
#include "video/display_modes.h"
#include "video/page_drawing.h"
#include "video/span.h"

namespace {
uint16_t RowOffset(uint16_t y) {
  return static_cast<uint16_t>(VideoState.drawOffset + y * VideoState.lineBytes);
}

void SelectPlane(int plane) {
  outw(PORT_SEQUENCER_INDEX, static_cast<uint16_t>((1 << plane) << 8 | 0x02));
}

// Steps from (x, y) one pixel at a time: `major` steps along the long axis, each adding
// `step` to the accumulator; a carry moves one pixel along the short axis.
class LineWalker {
 public:
  LineWalker(uint16_t x, uint16_t y, int direction, uint8_t colour)
      : plane_(x % 4),
        offset_(static_cast<uint16_t>(RowOffset(y) + x / 4)),
        direction_(direction),
        colour_(colour) {}

  void Plot() const {
    SelectPlane(plane_);
    WriteVideoMemory(offset_, colour_);
  }
  void Down() { offset_ = static_cast<uint16_t>(offset_ + VideoState.lineBytes); }
  // A move across a plane boundary moves the byte address by one.
  void Across() {
    plane_ += direction_;
    if (plane_ == 4) {
      plane_ = 0;
      ++offset_;
    } else if (plane_ == -1) {
      plane_ = 3;
      --offset_;
    }
  }

 private:
  int plane_;
  uint16_t offset_;
  int direction_;
  uint8_t colour_;
};
}  // namespace

void PaintLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t colour) {
  const uint8_t c = static_cast<uint8_t>(colour);
  if (x1 == x2) {
    const uint16_t x = static_cast<uint16_t>(x1);
    SelectPlane(x % 4);
    const int top = std::min(y1, y2);
    const int bottom = std::max(y1, y2);
    uint16_t offset = static_cast<uint16_t>(RowOffset(static_cast<uint16_t>(top)) + x / 4);
    for (int y = top; y <= bottom; ++y) {
      WriteVideoMemory(offset, c);
      offset = static_cast<uint16_t>(offset + VideoState.lineBytes);
    }
    return;
  }
  if (y1 == y2) {
    PaintSpan(RowOffset(static_cast<uint16_t>(y1)), static_cast<uint16_t>(std::min(x1, x2)),
              static_cast<uint16_t>(std::max(x1, x2)), c);
    return;
  }
  // From the end with the smaller y, as unsigned values.
  if (static_cast<uint16_t>(y1) > static_cast<uint16_t>(y2)) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const uint32_t dy = static_cast<uint16_t>(y2 - y1);
  const uint32_t adx = static_cast<uint16_t>(std::abs(x2 - x1));
  LineWalker walker(static_cast<uint16_t>(x1), static_cast<uint16_t>(y1), x2 > x1 ? 1 : -1, c);
  uint32_t accumulator = 0x8000;
  walker.Plot();
  if (adx >= dy) {
    // 65535, not 65536: a line of equal sides then moves diagonally at every pixel.
    const uint32_t step = dy * 65535 / adx;
    for (uint32_t i = 0; i < adx; ++i) {
      accumulator += step;
      if (accumulator > 0xFFFF) {
        accumulator &= 0xFFFF;
        walker.Down();
      }
      walker.Across();
      walker.Plot();
    }
  } else {
    const uint32_t step = adx * 65536 / dy;
    for (uint32_t i = 0; i < dy; ++i) {
      accumulator += step;
      if (accumulator > 0xFFFF) {
        accumulator &= 0xFFFF;
        walker.Across();
      }
      walker.Down();
      walker.Plot();
    }
  }
}
