// The retrace on the logical clock: timing from the registers, Input Status 1, and the
// start of each retrace and each frame latching what the scan-out shows.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "machine/host_link.h"
#include "machine/logical_clock.h"
#include "machine/ports.h"
#include "machine/video_bios.h"
#include "tests/video/video_test_support.h"
#include "video/display_modes.h"

namespace {
// A VGA line is Horizontal Total + 5 character clocks and a frame Vertical Total + 2 lines.
TEST_F(FreshMachine, ModeFourTimingComesFromTheRegistersAt5971Hertz) {
  ASSERT_EQ(OpenMode(4), -1);
  const DisplayTiming t = vga.Timing();
  EXPECT_EQ(t.dotClockHz, 25'175'000u);
  EXPECT_EQ(t.dotsPerLine, 800u);   // (5Fh + 5) x 8
  EXPECT_EQ(t.linesPerFrame, 527u);  // 20Dh + 2
  EXPECT_EQ(t.retraceFirstLine, 490u);
  EXPECT_EQ(t.retraceEndLine, 492u);
  EXPECT_NEAR(t.FramesPerSecond(), 59.713, 0.0005);
  // 1007 frames of 421600 dots at 25.175 MHz are exactly 16.864 s.
  EXPECT_EQ(t.RetraceStart(1007) - t.RetraceStart(0), 16'864'000'000'000);
}

// Every mode the program can be in, the library's eight and the BIOS's three, timed from
// its registers, with its retrace inside the frame.
TEST_F(FreshMachine, EveryModeIsTimedFromItsTotals) {
  struct Case {
    const char* name;
    int libraryMode;   // -1: a BIOS mode
    uint8_t biosMode;
    uint64_t dotClockHz, dotsPerLine, linesPerFrame, retraceFirstLine, retraceEndLine;
    double framesPerSecond;
  };
  const Case cases[] = {
      {"0: 320 x 200", 0, 0, 25'175'000, 800, 449, 412, 414, 70.086},
      {"1: 320 x 400", 1, 0, 25'175'000, 800, 449, 412, 414, 70.086},
      {"2: 360 x 200", 2, 0, 28'322'000, 896, 449, 412, 414, 70.399},
      {"3: 360 x 400", 3, 0, 28'322'000, 896, 449, 412, 414, 70.399},
      {"4: 320 x 240", 4, 0, 25'175'000, 800, 527, 490, 492, 59.713},
      {"5: 320 x 480", 5, 0, 25'175'000, 800, 527, 490, 492, 59.713},
      {"6: 360 x 240", 6, 0, 28'322'000, 896, 527, 490, 492, 59.980},
      {"7: 360 x 480", 7, 0, 28'322'000, 896, 527, 490, 492, 59.980},
      {"BIOS 13h", -1, BIOS_MODE_320X200_256, 25'175'000, 800, 449, 412, 414, 70.086},
      {"BIOS 10h", -1, BIOS_MODE_640X350_16, 25'175'000, 800, 449, 387, 389, 70.086},
      {"BIOS 03h", -1, BIOS_MODE_TEXT_80X25, 28'322'000, 900, 449, 412, 414, 70.087},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.libraryMode >= 0) {
      ASSERT_EQ(OpenMode(static_cast<uint16_t>(c.libraryMode)), -1);
    } else {
      BiosSetMode(c.biosMode);
    }
    const DisplayTiming t = vga.Timing();
    EXPECT_EQ(t.dotClockHz, c.dotClockHz);
    EXPECT_EQ(t.dotsPerLine, c.dotsPerLine);
    EXPECT_EQ(t.linesPerFrame, c.linesPerFrame);
    EXPECT_EQ(t.retraceFirstLine, c.retraceFirstLine);
    EXPECT_EQ(t.retraceEndLine, c.retraceEndLine);
    EXPECT_NEAR(t.FramesPerSecond(), c.framesPerSecond, 0.0005);
    EXPECT_LE(t.retraceEndLine, t.linesPerFrame);
  }
}

TEST_F(FreshMachine, WaitRetraceOutsideARetraceReturnsOneLineAfterItsStart) {
  ASSERT_EQ(OpenMode(4), -1);
  const DisplayTiming t = vga.Timing();
  const int64_t start = LogicalNow();
  ASSERT_LT(start, t.RetraceStart(0));
  WaitRetrace();
  EXPECT_EQ(LogicalNow(), t.LineStart(t.retraceFirstLine + 1));
  EXPECT_TRUE(inb(PORT_INPUT_STATUS_1) & STATUS_VERTICAL_RETRACE);
}

TEST_F(FreshMachine, WaitRetraceInsideARetraceWaitsForTheNextOne) {
  ASSERT_EQ(OpenMode(4), -1);
  const DisplayTiming t = vga.Timing();
  AdvanceLogicalClockTo(t.RetraceStart(3));  // the very start of frame 3's retrace
  WaitRetrace();
  EXPECT_EQ(LogicalNow(), t.LineStart(4 * t.linesPerFrame + t.retraceFirstLine + 1));
}

TEST_F(FreshMachine, TwoWaitsInARowAreOneFrameApart) {
  ASSERT_EQ(OpenMode(4), -1);
  WaitRetrace();
  const int64_t first = LogicalNow();
  WaitRetrace();
  const int64_t period = LogicalNow() - first;
  // 421600 / 25.175 MHz = 16746772.59... ns, rounded up or down to the picosecond.
  EXPECT_GE(period, 16'746'772'591);
  EXPECT_LE(period, 16'746'772'592);
}

TEST_F(FreshMachine, StatusBitShowsTheRetraceLinesOnly) {
  ASSERT_EQ(OpenMode(4), -1);
  const DisplayTiming t = vga.Timing();
  struct Case {
    uint64_t line;
    bool inRetrace;
  };
  const Case cases[] = {{489, false}, {490, true},        {491, true},
                        {492, false}, {526, false},       {527, false},
                        {527 + 489, false}, {527 + 490, true}};
  for (const Case& c : cases) {
    machine.clock = LogicalClock{};
    AdvanceLogicalClockTo(t.LineStart(c.line));
    EXPECT_EQ((inb(PORT_INPUT_STATUS_1) & STATUS_VERTICAL_RETRACE) != 0, c.inRetrace)
        << "line " << c.line;
  }
}

// The start address is taken at the start of a retrace, the panning as the next frame's
// display begins (line 0), each as the clock moves on from that time: a write at the very
// time is still in time. Any move of the clock does it, not only a status read.
TEST_F(FreshMachine, StartAddressIsTakenAtTheRetraceAndPanningAsTheFrameBegins) {
  ASSERT_EQ(OpenMode(4), -1);
  const DisplayTiming t = vga.Timing();
  WaitRetrace();  // in frame 0's retrace
  ASSERT_EQ(vga.shownStartAddress, 0);
  outw(PORT_CRTC_INDEX, 0x000D | (19200 & 0xFF) << 8);
  outw(PORT_CRTC_INDEX, 0x000C | (19200 & 0xFF00));
  outb(PORT_ATTRIBUTE, 0x33);
  outb(PORT_ATTRIBUTE, 0x04);
  struct Step {
    int64_t at;
    uint16_t startAddress;
    uint8_t panning;
  };
  const Step steps[] = {
      {t.FrameStart(1), 0, 0},           // not yet: frame 1 begins as the clock moves on
      {t.FrameStart(1) + 1, 0, 0x04},    // frame 1 shows the panning, and the old start
      {t.RetraceStart(1), 0, 0x04},      // not yet
      {t.RetraceStart(1) + 1, 19200, 0x04},
  };
  for (const Step& step : steps) {
    AdvanceLogicalClockTo(step.at);
    EXPECT_EQ(vga.shownStartAddress, step.startAddress) << "at " << step.at << " ps";
    EXPECT_EQ(int{vga.shownPanning}, int{step.panning}) << "at " << step.at << " ps";
  }
}

// The host is told once a frame, as its display begins, with the time the clock moved to.
TEST_F(FreshMachine, EachFrameStartTellsTheHostOnce) {
  ASSERT_EQ(OpenMode(4), -1);
  RetraceRecorder host;
  SetHostLink(&host);
  const DisplayTiming t = vga.Timing();
  // 1 ms steps, as the keyboard polls of a message screen move the clock.
  for (int64_t ms = 1; ms <= 100; ++ms) AdvanceLogicalClockTo(ms * PICOSECONDS_PER_MS);
  ASSERT_EQ(host.times.size(), 6u);  // frames begin at 0, 16.7 ms, ... 83.7 ms
  for (size_t k = 0; k < host.times.size(); ++k) {
    EXPECT_GT(host.times[k], t.FrameStart(k));
    EXPECT_LE(host.times[k], t.FrameStart(k) + PICOSECONDS_PER_MS);
  }
  EXPECT_EQ(vga.retraceCount, 6u);
  // The wait's first status read (in frame 5, after its retrace) moves the clock past frame
  // 6's start to its retrace.
  WaitRetrace();
  EXPECT_EQ(vga.retraceCount, 7u);
  ASSERT_EQ(host.times.size(), 7u);
  EXPECT_EQ(host.times.back(), t.RetraceStart(6));
}

TEST_F(FreshMachine, ShowPageWaitsForTheNextRetraceEvenForTheShownPage) {
  ASSERT_EQ(OpenMode(4), -1);
  WaitRetrace();
  const uint64_t before = vga.retraceCount;
  ShowPage(0);
  EXPECT_EQ(vga.retraceCount, before + 1);
  ShowPage(2);
  EXPECT_EQ(vga.retraceCount, before + 2);
  EXPECT_EQ(vga.shownStartAddress, 38400);
  EXPECT_EQ(GetShownPage(), 2);
  ShowPage(3);  // no such page: no wait, nothing changes
  EXPECT_EQ(vga.retraceCount, before + 2);
  EXPECT_EQ(GetShownPage(), 2);
}

TEST(DisplayTimingTest, RetraceRunsUntilTheLineMatchingTheLowBitsOfElevenHex) {
  VgaSequencer sequencer;
  sequencer.registers[SEQ_CLOCKING_MODE] = 0x01;
  VgaCrtController crtc;
  crtc.registers[CRTC_HORIZONTAL_TOTAL] = 0x5F;
  crtc.registers[CRTC_VERTICAL_TOTAL] = 0x0D;
  crtc.registers[CRTC_OVERFLOW] = 0x24 | 0x80;  // total bit 9, retrace start bits 8 and 9
  crtc.registers[CRTC_VERTICAL_RETRACE_START] = 0x05;
  crtc.registers[CRTC_VERTICAL_RETRACE_END] = 0x03;
  const DisplayTiming t = DisplayTiming::FromRegisters(0xE3, sequencer, crtc);
  EXPECT_EQ(t.linesPerFrame, 512u + 13 + 2);
  // The start (773) is beyond the frame, so the retrace is its last line.
  EXPECT_EQ(t.retraceFirstLine, 526u);
  EXPECT_EQ(t.retraceEndLine, 527u);
  crtc.registers[CRTC_OVERFLOW] = 0x24;  // start 256 + 5
  const DisplayTiming u = DisplayTiming::FromRegisters(0xE3, sequencer, crtc);
  EXPECT_EQ(u.retraceFirstLine, 261u);
  EXPECT_EQ(u.retraceEndLine, 0x113u);  // the next line ending in 3h
  // A time lies between the start of its line and the start of the next.
  const int64_t time = 123'456'789'012;
  EXPECT_LE(u.LineStart(u.LineAt(time)), time);
  EXPECT_GT(u.LineStart(u.LineAt(time) + 1), time);
}
// The line times in lowest terms, in 64 bits where they fit, against the plain sums in 128
// bits: both dot clocks, a narrow line and the game's, and the lines and times on each side
// of where the 64-bit products run out, up to the end of the clock.
TEST(DisplayTimingTest, LineTimesEqualTheSumsInFull) {
  constexpr unsigned __int128 PS = 1'000'000'000'000;
  for (const uint8_t miscOutput : {uint8_t{0xE3}, uint8_t{0xE7}}) {
    for (const uint8_t horizontalTotal : {uint8_t{0x00}, uint8_t{0x5F}, uint8_t{0xFF}}) {
      VgaSequencer sequencer;
      sequencer.registers[SEQ_CLOCKING_MODE] = 0x01;
      VgaCrtController crtc;
      crtc.registers[CRTC_HORIZONTAL_TOTAL] = horizontalTotal;
      crtc.registers[CRTC_VERTICAL_TOTAL] = 0x0B;
      const DisplayTiming t = DisplayTiming::FromRegisters(miscOutput, sequencer, crtc);
      SCOPED_TRACE(std::to_string(t.dotClockHz) + " Hz, " + std::to_string(t.dotsPerLine) +
                   " dots a line");
      const uint64_t lineEdge = UINT64_MAX / t.lineTimeNumerator;
      const uint64_t lastLine = static_cast<uint64_t>(
          static_cast<unsigned __int128>(INT64_MAX) * t.dotClockHz / (t.dotsPerLine * PS));
      for (const uint64_t line : {uint64_t{0}, uint64_t{1}, uint64_t{527}, uint64_t{1007 * 527},
                                  lineEdge - 1, lineEdge, lineEdge + 1, lastLine - 1, lastLine}) {
        const unsigned __int128 scaled = static_cast<unsigned __int128>(line) * t.dotsPerLine * PS;
        EXPECT_EQ(t.LineStart(line),
                  static_cast<int64_t>((scaled + t.dotClockHz - 1) / t.dotClockHz))
            << "line " << line;
      }
      const auto timeEdge = static_cast<int64_t>(UINT64_MAX / t.lineTimeDenominator);
      for (const int64_t time :
           {int64_t{-5}, int64_t{0}, int64_t{1}, t.LineStart(528) - 1, t.LineStart(528),
            timeEdge - 1, timeEdge, timeEdge + 1, t.LineStart(lastLine), INT64_MAX}) {
        const uint64_t expected =
            time <= 0 ? 0
                      : static_cast<uint64_t>(static_cast<unsigned __int128>(time) *
                                              t.dotClockHz / (t.dotsPerLine * PS));
        EXPECT_EQ(t.LineAt(time), expected) << "time " << time;
      }
    }
  }
}
}  // namespace
