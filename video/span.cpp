/*
 * Paints one row of pixels in one colour, both ends included, with masked bytes at the ends and
 * whole four-pixel bytes between.
 */
#include "video/span.h"

#include "machine/ports.h"
#include "video/edge_masks.h"

void PaintSpan(uint16_t rowOffset, uint16_t left, uint16_t right, uint8_t colour) {
  const uint16_t leftByte = left / 4;
  const uint16_t rightByte = right / 4;
  uint16_t offset = static_cast<uint16_t>(rowOffset + leftByte);
  if (leftByte == rightByte) {
    // Pixels 5 to 6 share byte 1: 0Eh & 07h = 06h.
    const uint8_t mask = LeftEdgeMasks[left % 4] & RightEdgeMasks[right % 4];
    outw(PORT_SEQUENCER_INDEX, static_cast<uint16_t>(mask << 8 | 0x02));
    WriteVideoMemory(offset, colour);
    return;
  }
  outw(PORT_SEQUENCER_INDEX, static_cast<uint16_t>(LeftEdgeMasks[left % 4] << 8 | 0x02));
  WriteVideoMemory(offset++, colour);
  outw(PORT_SEQUENCER_INDEX, 0x0F02);
  // Neighbouring end bytes give 0 and skip the loop; left beyond right would wrap this unsigned
  // count.
  for (uint16_t inner = static_cast<uint16_t>(rightByte - leftByte - 1); inner != 0; --inner) {
    WriteVideoMemory(offset++, colour);
  }
  outw(PORT_SEQUENCER_INDEX, static_cast<uint16_t>(RightEdgeMasks[right % 4] << 8 | 0x02));
  WriteVideoMemory(offset, colour);
}
