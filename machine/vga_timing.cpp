#include "machine/vga_timing.h"

#include <numeric>

#include "machine/vga_crt_controller.h"
#include "machine/vga_sequencer.h"

namespace {
constexpr uint64_t PICOSECONDS_PER_SECOND = 1'000'000'000'000;
constexpr uint64_t COMMON_25_MHZ = std::gcd(DOT_CLOCK_25_MHZ, PICOSECONDS_PER_SECOND);
constexpr uint64_t COMMON_28_MHZ = std::gcd(DOT_CLOCK_28_MHZ, PICOSECONDS_PER_SECOND);

// a x b / c rounded down or up, exact; in 64 bits while a x b fits (in mode 4 for the first
// five hours of the clock), since a 128-bit division is a library call.
uint64_t MulDiv(uint64_t a, uint64_t b, uint64_t c, bool roundUp) {
  uint64_t product;
  if (!__builtin_mul_overflow(a, b, &product)) {
    const uint64_t quotient = product / c;
    return quotient + (roundUp && quotient * c != product ? 1 : 0);
  }
  const unsigned __int128 wide = static_cast<unsigned __int128>(a) * b;
  return static_cast<uint64_t>((wide + (roundUp ? c - 1 : 0)) / c);
}
}  // namespace

DisplayTiming DisplayTiming::FromRegisters(uint8_t miscOutput, const VgaSequencer& sequencer,
                                           const VgaCrtController& crtc) {
  DisplayTiming t{};
  // Clock selects 2 and 3 are external clocks on a real card; the model runs them at 25 MHz.
  const bool clock28 = ((miscOutput >> 2) & 0x03) == 1;
  t.dotClockHz = clock28 ? DOT_CLOCK_28_MHZ : DOT_CLOCK_25_MHZ;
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
  const uint64_t common = clock28 ? COMMON_28_MHZ : COMMON_25_MHZ;
  t.lineTimeNumerator = t.dotsPerLine * (PICOSECONDS_PER_SECOND / common);
  t.lineTimeDenominator = t.dotClockHz / common;
  return t;
}

// Line n starts at the first whole picosecond at or after n x dotsPerLine / dotClockHz.
int64_t DisplayTiming::LineStart(uint64_t line) const {
  return static_cast<int64_t>(MulDiv(line, lineTimeNumerator, lineTimeDenominator, true));
}

uint64_t DisplayTiming::LineAt(int64_t time) const {
  if (time <= 0) return 0;
  return MulDiv(static_cast<uint64_t>(time), lineTimeDenominator, lineTimeNumerator, false);
}

uint64_t DisplayTiming::NextRetraceFrame(int64_t time) const {
  const uint64_t line = LineAt(time);
  const uint64_t frame = line / linesPerFrame;
  // A retrace starting at this very time has already begun: LineStart(l) <= time.
  return (line % linesPerFrame) < retraceFirstLine ? frame : frame + 1;
}
