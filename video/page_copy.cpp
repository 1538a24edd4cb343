// The whole-page copy through the latches.
#include "video/display_modes.h"
#include "video/page_drawing.h"
#include "video/vga.h"

void CopyWholePage(uint16_t source, uint16_t destination) {
  if (source >= VideoState.pageCount || destination >= VideoState.pageCount ||
      source == destination) {
    return;
  }
  outw(PORT_GRAPHICS_INDEX, 0x0008);  // Bit Mask 00h: writes store the latches
  outw(PORT_SEQUENCER_INDEX, 0x0F02);
  // Each read loads the four latches, each write stores them: four pixels a byte.
  uint16_t from = VideoState.pageOffset[source];
  uint16_t to = VideoState.pageOffset[destination];
  for (uint32_t i = 0; i < VideoState.pageBytes; ++i, ++from, ++to) {
    ReadVideoMemory(from);
    WriteVideoMemory(to, 0);
  }
  outw(PORT_GRAPHICS_INDEX, 0xFF08);
}
