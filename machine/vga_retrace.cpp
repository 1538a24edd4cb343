// Input Status 1, the start of each retrace and the start of each frame's display, on the
// logical clock.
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

void Vga::PassFrameEvents(int64_t from, int64_t to) {
  const DisplayTiming timing = Timing();
  uint64_t retrace = timing.NextRetraceFrame(from - 1);
  uint64_t frame = timing.NextFrame(from - 1);
  // In time order: a frame's retrace comes before the next frame begins.
  while (true) {
    const int64_t retraceStart = timing.RetraceStart(retrace);
    const int64_t frameStart = timing.FrameStart(frame);
    if (retraceStart < frameStart) {
      if (retraceStart >= to) return;
      shownStartAddress = crtc.StartAddress();
      ++retraceCount;
      ++retrace;
    } else {
      if (frameStart >= to) return;
      shownPanning = attribute.registers[ATTR_PIXEL_PANNING];
      ++frame;
      Host().Retrace();
    }
  }
}
