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

namespace {

// A menu moves the clock a millisecond a poll, and most of those steps hold no retrace and no
// frame start. The stretch after the last event worked out, with the timing it was worked out
// for, lets such a step skip the line arithmetic: the events depend on nothing but the timing
// and the times, so the stretch stays true whatever the machine does meanwhile.
struct QuietStretch {
  DisplayTiming timing{};
  int64_t from = 0;   // no event in [from, until) at this timing
  int64_t until = 0;
};
QuietStretch quiet;

bool SameTiming(const DisplayTiming& a, const DisplayTiming& b) {
  return a.dotClockHz == b.dotClockHz && a.dotsPerLine == b.dotsPerLine &&
         a.linesPerFrame == b.linesPerFrame && a.retraceFirstLine == b.retraceFirstLine &&
         a.retraceEndLine == b.retraceEndLine;
}

}  // namespace

void Vga::PassFrameEvents(int64_t from, int64_t to) {
  const DisplayTiming timing = Timing();
  if (from >= quiet.from && to <= quiet.until && SameTiming(timing, quiet.timing)) return;
  uint64_t retrace = timing.NextRetraceFrame(from - 1);
  uint64_t frame = timing.NextFrame(from - 1);
  int64_t quietFrom = from;
  // In time order: a frame's retrace comes before the next frame begins.
  while (true) {
    const int64_t retraceStart = timing.RetraceStart(retrace);
    const int64_t frameStart = timing.FrameStart(frame);
    if (retraceStart < frameStart) {
      if (retraceStart >= to) {
        quiet = {timing, quietFrom, retraceStart};
        return;
      }
      shownStartAddress = crtc.StartAddress();
      ++retraceCount;
      ++retrace;
      quietFrom = retraceStart + 1;
    } else {
      if (frameStart >= to) {
        quiet = {timing, quietFrom, frameStart};
        return;
      }
      shownPanning = attribute.registers[ATTR_PIXEL_PANNING];
      ++frame;
      quietFrom = frameStart + 1;
      Host().Retrace();
    }
  }
}
