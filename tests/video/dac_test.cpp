// The library's DAC routines through the ports.
#include "video/dac.h"

#include <gtest/gtest.h>

#include "machine/logical_clock.h"
#include "machine/picture.h"
#include "machine/ports.h"
#include "tests/video/video_test_support.h"
#include "video/display_modes.h"

namespace {
// Sets and reads DAC entries through the library's routines and compares them with the simulated
// adapter's own registers. Ranges include both ends and move three bytes an entry, and
// neighbouring entries, video memory and the logical clock are checked for side effects.
TEST_F(FreshMachine, SetAndGetDacColourRoundTripOneEntry) {
  SetDacColour(1, 20, 20, 57);
  EXPECT_EQ(vga.dac.entries[1][0], 20);
  EXPECT_EQ(vga.dac.entries[1][1], 20);
  EXPECT_EQ(vga.dac.entries[1][2], 57);
  int16_t r = -1, g = -1, b = -1;
  GetDacColour(1, r, g, b);
  EXPECT_EQ(r, 20);
  EXPECT_EQ(g, 20);
  EXPECT_EQ(b, 57);
  EXPECT_EQ(vga.dac.entries[0][0], 0);
  EXPECT_EQ(vga.dac.entries[2][0], 0);
}

TEST_F(FreshMachine, ADacChangeRecoloursEveryPixelOfThatIndexWithoutRewritingAny) {
  ASSERT_EQ(OpenMode(4), -1);
  ClearPage(1);
  WaitRetrace();
  // Taken after the page is filled, so a later difference can come only from the colour change.
  // The pixel keeps index 1 while the entry behind it changes.
  const auto before = SnapshotPlanes();
  SetDacColour(1, 20, 20, 57);
  Picture picture;
  RenderDisplayedPicture(picture);
  EXPECT_EQ(picture.pixels[12345], 1);
  EXPECT_EQ(picture.dac[1][2], 57);
  EXPECT_TRUE(ChangedBytes(before).empty());
}

TEST_F(FreshMachine, LoadAndReadDacRangeMoveTriplesInOrder) {
  uint8_t triples[3 * 4];
  for (int i = 0; i < 12; ++i) triples[i] = static_cast<uint8_t>(10 + i);
  LoadDacRange(triples, 253, 255, 0);
  // The first load used nine bytes, 10 to 18, for entries 253 to 255; this one puts 19, 20 and 21
  // into entry 0.
  LoadDacRange(triples + 9, 0, 0, 0);
  EXPECT_EQ(vga.dac.entries[253][0], 10);
  EXPECT_EQ(vga.dac.entries[255][2], 18);
  EXPECT_EQ(vga.dac.entries[0][1], 20);
  EXPECT_EQ(LogicalNow(), 0);  // no wait asked for

  uint8_t read[3 * 3] = {};
  ReadDacRange(read, 253, 255);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(read[i], 10 + i);
}

TEST_F(FreshMachine, LoadDacRangeWithWaitFirstWaitsForTheRetrace) {
  ASSERT_EQ(OpenMode(4), -1);
  const uint8_t triple[3] = {1, 2, 3};
  const uint64_t before = vga.retraceCount;
  // The last argument asks for the wait; first and last entry are equal, so one triple is loaded.
  LoadDacRange(triple, 9, 9, 1);
  EXPECT_EQ(vga.retraceCount, before + 1);
  EXPECT_EQ(vga.dac.entries[9][2], 3);
}
}  // namespace
