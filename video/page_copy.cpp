// The whole-page copy through the latches.
#include <algorithm>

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
  // Each read loads the four latches, each write stores them: four pixels a byte. No page
  // runs past the end of the planes, so the offsets here never wrap.
  const uint32_t from = VideoState.pageOffset[source];
  const uint32_t to = VideoState.pageOffset[destination];
  const uint32_t bytes = VideoState.pageBytes;
  const uint32_t end = std::min(from + bytes, PLANE_BYTES);
#pragma GCC unroll 8
  for (uint32_t o = from, d = to; o < end; ++o, ++d) {
    ReadVideoMemory(static_cast<uint16_t>(o));
    WriteVideoMemory(static_cast<uint16_t>(d), 0);
  }
  outw(PORT_GRAPHICS_INDEX, 0xFF08);
}
