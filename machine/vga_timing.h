// Scan-out timing: the frame as the registers describe it, on the logical clock. As on a real
// VGA a line is Horizontal Total + 5 character clocks and a frame Vertical Total + 2 lines
// (mode 4: 800 dots x 527 lines at 25.175 MHz, 59.71 frames a second).
// Line 0 of frame 0 begins at logical time 0; every line time is exact integer arithmetic,
// so the N-th retrace starts at the same picosecond on every run.
// Left out: horizontal blanking and sync (Input Status 1 shows vertical retrace only), and
// interlace; a frame whose retrace lines would fall outside it retraces on its last line.
#pragma once
#include <cstdint>

struct VgaSequencer;
struct VgaCrtController;

constexpr uint64_t DOT_CLOCK_25_MHZ = 25'175'000;  // Miscellaneous Output bits 2-3 = 0
constexpr uint64_t DOT_CLOCK_28_MHZ = 28'322'000;  // bits 2-3 = 1

struct DisplayTiming {
  uint64_t dotClockHz;
  uint64_t dotsPerLine;
  uint64_t linesPerFrame;
  uint64_t retraceFirstLine;  // the first line in retrace
  uint64_t retraceEndLine;    // the first line after it
  // A line lasts lineTimeNumerator / lineTimeDenominator picoseconds: dotsPerLine x 10^12 /
  // dotClockHz in lowest terms, so the line times mostly fit in 64 bits.
  uint64_t lineTimeNumerator;
  uint64_t lineTimeDenominator;

  static DisplayTiming FromRegisters(uint8_t miscOutput, const VgaSequencer& sequencer,
                                     const VgaCrtController& crtc);

  // The start of a line, counting lines from time 0 over all frames.
  int64_t LineStart(uint64_t line) const;
  // The line under way at a time.
  uint64_t LineAt(int64_t time) const;
  // Line 0 of a frame, where its display begins.
  int64_t FrameStart(uint64_t frame) const { return LineStart(frame * linesPerFrame); }
  int64_t RetraceStart(uint64_t frame) const {
    return LineStart(frame * linesPerFrame + retraceFirstLine);
  }
  bool InRetrace(uint64_t line) const {
    const uint64_t inFrame = line % linesPerFrame;
    return inFrame >= retraceFirstLine && inFrame < retraceEndLine;
  }
  // The frame of the first retrace that starts later than the time.
  uint64_t NextRetraceFrame(int64_t time) const;
  // The first frame that starts later than the time.
  uint64_t NextFrame(int64_t time) const {
    return time < 0 ? 0 : LineAt(time) / linesPerFrame + 1;
  }
  // The refresh rate, for reports; the clock itself uses the exact line times above.
  double FramesPerSecond() const {
    return static_cast<double>(dotClockHz) / static_cast<double>(dotsPerLine * linesPerFrame);
  }
};
