// Input Status 1 and the start of each retrace, on the logical clock.
#include "machine/host_link.h"
#include "machine/logical_clock.h"
#include "machine/vga.h"

uint8_t Vga::ReadInputStatus1() {
  attribute.ResetFlipFlop();
  const DisplayTiming timing = Timing();
  const int64_t now = LogicalNow();
  const uint64_t line = timing.LineAt(now);
  const bool inRetrace = timing.InRetrace(line);
  // A busy wait polls this port; moving the clock here is what lets the wait end.
  if (inRetrace) {
    AdvanceLogicalClockTo(timing.LineStart(line + 1));
  } else {
    AdvanceLogicalClockTo(timing.RetraceStart(timing.NextRetraceFrame(now)));
  }
  return inRetrace ? (STATUS_VERTICAL_RETRACE | STATUS_DISPLAY_DISABLED) : 0;
}

void Vga::BeginRetraces(int64_t from, int64_t to) {
  const DisplayTiming timing = Timing();
  for (uint64_t frame = timing.NextRetraceFrame(from - 1); timing.RetraceStart(frame) < to;
       ++frame) {
    shownStartAddress = crtc.StartAddress();
    shownPanning = attribute.registers[ATTR_PIXEL_PANNING];
    ++retraceCount;
    Host().Retrace();
  }
}
