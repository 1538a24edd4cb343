// The whole-page copy through the latches.
#include "machine/ports.h"
#include "video/display_modes.h"
#include "video/page_drawing.h"

void CopyWholePage(uint16_t source, uint16_t destination) {
  if (source >= VideoState.pageCount || destination >= VideoState.pageCount ||
      source == destination) {
    return;
  }
  outw(PORT_GRAPHICS_INDEX, 0x0008);  // Bit Mask 00h: writes store the latches
  outw(PORT_SEQUENCER_INDEX, 0x0F02);
  // Each read loads the four latches, each write stores them: four pixels a byte, as one
  // string move. No page runs past the end of the planes, so the offsets here never wrap.
  MoveVideoMemory(VideoState.pageOffset[source], VideoState.pageOffset[destination],
                  VideoState.pageBytes);
  outw(PORT_GRAPHICS_INDEX, 0xFF08);
}
