#include "video/vga.h"

#include "platform/logical_clock.h"
#include "video/video_bios.h"

constinit Vga vga{};

namespace {
void OnClockMoved(int64_t from, int64_t to) { vga.PassFrameEvents(from, to); }

// The machine is switched on before the program starts.
const bool switchedOn = [] {
  SetClockListener(&OnClockMoved);
  ResetVga();
  return true;
}();
}  // namespace

void ResetVga() {
  vga = Vga{};
  SetClockListener(&OnClockMoved);
  BiosSetMode(BIOS_MODE_TEXT_80X25);
}
