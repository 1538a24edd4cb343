#include "machine/vga_timing.h"

#include "machine/vga_crt_controller.h"
#include "machine/vga_sequencer.h"

namespace {
constexpr unsigned __int128 PICOSECONDS_PER_SECOND = 1'000'000'000'000;
}

DisplayTiming DisplayTiming::FromRegisters(uint8_t miscOutput, const VgaSequencer& sequencer,
                                           const VgaCrtController& crtc) {
  DisplayTiming t{};
  // Clock selects 2 and 3 are external clocks on a real card; the model runs them at 25 MHz.
  t.dotClockHz = ((miscOutput >> 2) & 0x03) == 1 ? DOT_CLOCK_28_MHZ : DOT_CLOCK_25_MHZ;
  t.dotsPerLine = static_cast<uint64_t>(crtc.TotalCharacters()) * sequencer.DotsPerCharacter();
  t.linesPerFrame = crtc.TotalLines();
  uint64_t first = crtc.RetraceStartLine();
  if (first >= t.linesPerFrame) first = t.linesPerFrame - 1;
  // The retrace ends at the first later line whose low four bits match register 11h.
  uint64_t end = first + 1;
  while ((end & 0x0F) != static_cast<uint64_t>(crtc.RetraceEndBits())) ++end;
  if (end > t.linesPerFrame) end = t.linesPerFrame;
  t.retraceFirstLine = first;
  t.retraceEndLine = end;
  return t;
}

// Line n starts at the first whole picosecond at or after n x dotsPerLine / dotClockHz.
int64_t DisplayTiming::LineStart(uint64_t line) const {
  const unsigned __int128 scaled =
      static_cast<unsigned __int128>(line) * dotsPerLine * PICOSECONDS_PER_SECOND;
  return static_cast<int64_t>((scaled + dotClockHz - 1) / dotClockHz);
}

uint64_t DisplayTiming::LineAt(int64_t time) const {
  if (time <= 0) return 0;
  const unsigned __int128 scaled = static_cast<unsigned __int128>(time) * dotClockHz;
  return static_cast<uint64_t>(scaled / (dotsPerLine * PICOSECONDS_PER_SECOND));
}

uint64_t DisplayTiming::NextRetraceFrame(int64_t time) const {
  const uint64_t line = LineAt(time);
  const uint64_t frame = line / linesPerFrame;
  // A retrace starting at this very time has already begun: LineStart(l) <= time.
  return (line % linesPerFrame) < retraceFirstLine ? frame : frame + 1;
}
