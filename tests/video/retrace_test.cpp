// The retrace on the logical clock: timing from the registers, Input Status 1, and the
// start of each retrace latching what the scan-out shows.
#include <gtest/gtest.h>

#include "machine/host_link.h"
#include "machine/logical_clock.h"
#include "machine/ports.h"
#include "tests/video/video_test_support.h"
#include "video/display_modes.h"

namespace {
TEST_F(FreshMachine, ModeFourTimingComesFromTheRegistersAt5994Hertz) {
  ASSERT_EQ(OpenMode(4), -1);
  const DisplayTiming t = vga.Timing();
  EXPECT_EQ(t.dotClockHz, 25'175'000u);
  EXPECT_EQ(t.dotsPerLine, 800u);
  EXPECT_EQ(t.linesPerFrame, 525u);
  EXPECT_EQ(t.retraceFirstLine, 490u);
  EXPECT_EQ(t.retraceEndLine, 492u);
  EXPECT_NEAR(t.FramesPerSecond(), 59.94, 0.005);
  // 1007 frames of 420000 dots at 25.175 MHz are exactly 16.8 s.
  EXPECT_EQ(t.RetraceStart(1007) - t.RetraceStart(0), 16'800'000'000'000);
}

TEST_F(FreshMachine, FourHundredLineTimingRunsAtAbout70Hertz) {
  ASSERT_EQ(OpenMode(0), -1);
  EXPECT_NEAR(vga.Timing().FramesPerSecond(), 70.4, 0.05);
  ASSERT_EQ(OpenMode(2), -1);  // 28 MHz clock, 360 pixels wide
  const DisplayTiming t = vga.Timing();
  EXPECT_EQ(t.dotClockHz, 28'322'000u);
  EXPECT_EQ(t.dotsPerLine, (0x6Bu + 5) * 8);
  EXPECT_NEAR(t.FramesPerSecond(), 70.71, 0.01);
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
  // 420000 / 25.175 MHz = 16683217.47... ns, rounded up or down to the picosecond.
  EXPECT_GE(period, 16'683'217'477);
  EXPECT_LE(period, 16'683'217'478);
}

TEST_F(FreshMachine, StatusBitShowsTheRetraceLinesOnly) {
  ASSERT_EQ(OpenMode(4), -1);
  const DisplayTiming t = vga.Timing();
  struct Case {
    uint64_t line;
    bool inRetrace;
  };
  const Case cases[] = {{489, false}, {490, true},        {491, true},
                        {492, false}, {525 + 489, false}, {525 + 490, true}};
  for (const Case& c : cases) {
    machine.clock = LogicalClock{};
    AdvanceLogicalClockTo(t.LineStart(c.line));
    EXPECT_EQ((inb(PORT_INPUT_STATUS_1) & STATUS_VERTICAL_RETRACE) != 0, c.inRetrace)
        << "line " << c.line;
  }
}

TEST_F(FreshMachine, StartAddressTakesEffectOnlyAtTheNextRetrace) {
  ASSERT_EQ(OpenMode(4), -1);
  WaitRetrace();
  ASSERT_EQ(vga.shownStartAddress, 0);
  outw(PORT_CRTC_INDEX, 0x000D | (19200 & 0xFF) << 8);
  outw(PORT_CRTC_INDEX, 0x000C | (19200 & 0xFF00));
  outb(PORT_ATTRIBUTE, 0x33);
  outb(PORT_ATTRIBUTE, 0x04);
  EXPECT_EQ(vga.shownStartAddress, 0);
  EXPECT_EQ(vga.shownPanning, 0);
  // Any move of the clock past a retrace start begins it, not only a status read.
  // A write at the very time a retrace starts is still in time for it; the retrace begins
  // as the clock moves on.
  AdvanceLogicalClockTo(vga.Timing().RetraceStart(1));
  EXPECT_EQ(vga.shownStartAddress, 0);
  AdvanceLogicalClockTo(vga.Timing().RetraceStart(1) + 1);
  EXPECT_EQ(vga.shownStartAddress, 19200);
  EXPECT_EQ(vga.shownPanning, 0x04);
}

TEST_F(FreshMachine, EachRetraceStartTellsTheHostOnce) {
  ASSERT_EQ(OpenMode(4), -1);
  RetraceRecorder host;
  SetHostLink(&host);
  const DisplayTiming t = vga.Timing();
  // 1 ms steps, as the keyboard polls of a message screen move the clock.
  for (int64_t ms = 1; ms <= 100; ++ms) AdvanceLogicalClockTo(ms * PICOSECONDS_PER_MS);
  ASSERT_EQ(host.times.size(), 6u);  // retraces at 15.6 ms, 32.3 ms, ... 99.0 ms
  for (size_t k = 0; k < host.times.size(); ++k) {
    EXPECT_GE(host.times[k], t.RetraceStart(k));
    EXPECT_LT(host.times[k], t.RetraceStart(k) + PICOSECONDS_PER_MS);
  }
  const uint64_t before = vga.retraceCount;
  WaitRetrace();
  EXPECT_EQ(vga.retraceCount, before + 1);
  EXPECT_EQ(host.times.back(), t.LineStart(6 * t.linesPerFrame + t.retraceFirstLine + 1));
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
  EXPECT_EQ(t.linesPerFrame, 512u + 13);
  // The start (773) is beyond the frame, so the retrace is its last line.
  EXPECT_EQ(t.retraceFirstLine, 524u);
  EXPECT_EQ(t.retraceEndLine, 525u);
  crtc.registers[CRTC_OVERFLOW] = 0x24;  // start 256 + 5
  const DisplayTiming u = DisplayTiming::FromRegisters(0xE3, sequencer, crtc);
  EXPECT_EQ(u.retraceFirstLine, 261u);
  EXPECT_EQ(u.retraceEndLine, 0x113u);  // the next line ending in 3h
  // A time lies between the start of its line and the start of the next.
  const int64_t time = 123'456'789'012;
  EXPECT_LE(u.LineStart(u.LineAt(time)), time);
  EXPECT_GT(u.LineStart(u.LineAt(time) + 1), time);
}
}  // namespace
