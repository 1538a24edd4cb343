// The opaque and transparent image blits: one pass per plane, each after its Map Mask write.
// Under the registers every blit of the game has, the model takes the four passes a row at a
// time, which comes to the same bytes.
#include <algorithm>
#include <cstring>

#include "machine/ports.h"
#include "video/display_modes.h"
#include "video/page_drawing.h"

namespace {
// The model's own write, for a layout in which its run writers do not hold (chain-4).
struct ModelWriter {
  template <bool skipZero>
  void WriteRun(uint16_t offset, const uint8_t* source, int step, int count) const {
    for (int j = 0; j < count; ++j, source += step) {
      if (!skipZero || *source != 0) WriteVideoMemory(static_cast<uint16_t>(offset + j), *source);
    }
  }
};

// One plane pass: the image bytes every fourth column from `source` into consecutive bytes
// of each row from `destination`.
template <bool transparent, typename Writer>
void BlitPass(const Writer& writer, const uint8_t* source, int stride, uint16_t destination,
              uint16_t lineBytes, int columns, int height) {
  for (int r = 0; r < height; ++r, source += stride) {
    writer.template WriteRun<transparent>(static_cast<uint16_t>(destination + r * lineBytes),
                                          source, 4, columns);
  }
}

// Draws width x height image pixels, each image row `stride` bytes after the previous, with
// pixel (c, r) going to (x + c, y + r) of the draw page. One pass per plane: the pass for
// plane (x + p) mod 4 takes the image columns p, p + 4, ... into consecutive bytes.
template <bool transparent>
void BlitPasses(const uint8_t* image, int stride, uint16_t x, uint16_t y, int width,
                int height) {
  const uint16_t lineBytes = VideoState.lineBytes;
  const uint16_t start = static_cast<uint16_t>(VideoState.drawOffset + y * lineBytes + x / 4);
  const int firstPlane = x % 4;
  if (vga.WritesWholeCpuBytes()) [[likely]] {
    // Every blit the game makes: the four passes come to one run of bytes a row in the
    // model, and leave the Map Mask at the last pass's plane.
    vga.RowWriter().WriteRows<transparent>(start, firstPlane, image, stride, width, height,
                                           lineBytes);
    outw(PORT_SEQUENCER_INDEX, static_cast<uint16_t>((1 << (firstPlane + 3) % 4) << 8 | 0x02));
    return;
  }
  for (int p = 0; p < 4; ++p) {
    const int plane = (firstPlane + p) % 4;
    outw(PORT_SEQUENCER_INDEX, static_cast<uint16_t>((1 << plane) << 8 | 0x02));
    const uint16_t passStart = static_cast<uint16_t>(start + (firstPlane + p >= 4 ? 1 : 0));
    const int columns = width / 4 + (p < width % 4 ? 1 : 0);
    if (vga.sequencer.chain4) {
      BlitPass<transparent>(ModelWriter{}, image + p, stride, passStart, lineBytes, columns,
                            height);
    } else {
      BlitPass<transparent>(vga.Writer(), image + p, stride, passStart, lineBytes, columns,
                            height);
    }
  }
}
}  // namespace

void BlitOpaque(const uint8_t* image, int16_t x, int16_t y, int16_t width, int16_t height) {
  BlitPasses<false>(image, width, static_cast<uint16_t>(x), static_cast<uint16_t>(y), width,
                    height);
}

void BlitTransparent(const uint8_t* image, int16_t x, int16_t y, int16_t width,
                     int16_t height) {
  BlitPasses<true>(image, width, static_cast<uint16_t>(x), static_cast<uint16_t>(y), width,
                   height);
}

void BlitTransparentEach(const ImageAt* images, int count, int16_t width, int16_t height) {
  if (count <= 0) return;
  if (!vga.WritesWholeCpuBytes() || width <= 0 || height <= 0) {
    for (int i = 0; i < count; ++i)
      BlitTransparent(images[i].image, images[i].x, images[i].y, width, height);
    return;
  }
  // The row writer stores bytes whatever the Map Mask, so only the last blit's Map Mask is
  // left to write.
  const uint16_t lineBytes = VideoState.lineBytes;
  const uint16_t drawOffset = VideoState.drawOffset;
  const auto writer = vga.RowWriter();
  int lastFirstPlane = 0;
  // An image with no transparent pixel (every block) is stored whole, which reads nothing of
  // the page; a run mostly repeats one image, so it is looked at only where the image changes.
  const uint8_t* lookedAt = nullptr;
  bool whole = false;
  for (int i = 0; i < count; ++i) {
    const auto x = static_cast<uint16_t>(images[i].x), y = static_cast<uint16_t>(images[i].y);
    const auto start = static_cast<uint16_t>(drawOffset + y * lineBytes + x / 4);
    lastFirstPlane = x % 4;
    if (images[i].image != lookedAt) {
      lookedAt = images[i].image;
      whole = std::memchr(lookedAt, 0, static_cast<size_t>(width) * height) == nullptr;
    }
    if (whole) {
      writer.WriteRows<false>(start, lastFirstPlane, images[i].image, width, width, height,
                              lineBytes);
    } else {
      writer.WriteRows<true>(start, lastFirstPlane, images[i].image, width, width, height,
                             lineBytes);
    }
  }
  outw(PORT_SEQUENCER_INDEX, static_cast<uint16_t>((1 << (lastFirstPlane + 3) % 4) << 8 | 0x02));
}

void BlitTransparentClipped(const uint8_t* image, int16_t x, int16_t y, int16_t width,
                            int16_t height) {
  const int pageWidth = VideoState.lineBytes * 4;
  const int firstColumn = std::max(0, -int{x});
  const int endColumn = std::min(int{width}, pageWidth - x);
  const int firstRow = std::max(0, -int{y});
  const int endRow = std::min(int{height}, VideoState.virtualHeight - y);
  if (firstColumn >= endColumn || firstRow >= endRow) return;
  BlitPasses<true>(image + firstRow * width + firstColumn, width,
                   static_cast<uint16_t>(x + firstColumn), static_cast<uint16_t>(y + firstRow),
                   endColumn - firstColumn, endRow - firstRow);
}
