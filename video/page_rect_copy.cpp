// CopyPageRect: a rectangle from one page to another through the latches.
#include "machine/ports.h"
#include "video/display_modes.h"
#include "video/edge_masks.h"
#include "video/page_drawing.h"

// Copies a rectangle, both corners included, between pages or within one, four pixels at a time
// through the latches. The Map Mask limits the first and last byte of each row to the covered
// planes, and the Bit Mask of 00h makes writes store the latches. Returns -1 when done and 0 when
// refused.
int16_t CopyPageRect(uint16_t sourcePage, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                     uint16_t destinationPage, int16_t destinationX, int16_t destinationY) {
  // The latches move whole bytes, so the source and destination must share their plane.
  if (sourcePage >= VideoState.pageCount || destinationPage >= VideoState.pageCount ||
      (x1 & 3) != (destinationX & 3)) {
    return 0;
  }
  const uint16_t lineBytes = VideoState.lineBytes;
  const uint16_t leftByte = static_cast<uint16_t>(x1) / 4;
  const uint16_t rightByte = static_cast<uint16_t>(x2) / 4;
  const uint16_t bytes = static_cast<uint16_t>(rightByte - leftByte + 1);
  uint8_t leftMask = LeftEdgeMasks[x1 & 3];
  const uint8_t rightMask = RightEdgeMasks[x2 & 3];
  // A rectangle within one byte column needs both limits at once: x 5 to 6 gives 0Eh & 07h = 06h,
  // planes 1 and 2.
  if (bytes == 1) leftMask &= rightMask;
  uint16_t from = static_cast<uint16_t>(VideoState.pageOffset[sourcePage] + y1 * lineBytes +
                                        leftByte);
  uint16_t to = static_cast<uint16_t>(VideoState.pageOffset[destinationPage] +
                                      destinationY * lineBytes +
                                      static_cast<uint16_t>(destinationX) / 4);

  outw(PORT_GRAPHICS_INDEX, 0x0008);
  for (int y = y1; y <= y2; ++y) {
    for (uint16_t b = 0; b < bytes; ++b) {
      const uint8_t mask = b == 0 ? leftMask : (b + 1 == bytes ? rightMask : 0x0F);
      outw(PORT_SEQUENCER_INDEX, static_cast<uint16_t>(mask << 8 | 0x02));
      // The read is made for its side effect of filling the latches, so it must come directly
      // before the write, whose 0 is ignored.
      ReadVideoMemory(static_cast<uint16_t>(from + b));
      WriteVideoMemory(static_cast<uint16_t>(to + b), 0);
    }
    from = static_cast<uint16_t>(from + lineBytes);
    to = static_cast<uint16_t>(to + lineBytes);
  }
  // Bit Mask FFh again, so that later drawing writes its own colour instead of the latches.
  outw(PORT_GRAPHICS_INDEX, 0xFF08);
  return -1;
}
