// The video BIOS calls: the three mode sets, the character set and the printed line.
#include "machine/video_bios.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "machine/bios_text_screen.h"
#include "machine/picture.h"
#include "machine/ports.h"
#include "tests/video/video_test_support.h"

namespace {
TEST_F(FreshMachine, ModeThirteenIsChainedThreeTwentyByTwoHundredWithTheDefaultPalette) {
  // Fills video memory with a nonzero value, so the zeros checked below can only come from the
  // mode set.
  for (uint32_t& word : vga.memory.planes) word = 0x12345678;
  BiosSetMode(BIOS_MODE_320X200_256);
  EXPECT_TRUE(vga.sequencer.chain4);
  EXPECT_EQ(vga.sequencer.registers[SEQ_MEMORY_MODE], 0x0E);
  EXPECT_EQ(vga.crtc.registers[0x14], 0x40);
  EXPECT_EQ(vga.crtc.registers[0x17], 0xA3);
  // ASSERT stops at the first word that is not clear, where EXPECT would report each one.
  for (uint32_t o = 0; o < PLANE_BYTES; ++o) ASSERT_EQ(vga.memory.planes[o], 0u);
  // EGA colours, greys, the first hue ramp, the black tail.
  const struct {
    int entry;
    uint8_t rgb[3];
  } samples[] = {{0, {0, 0, 0}},    {1, {0, 0, 42}},    {6, {42, 21, 0}},   {15, {63, 63, 63}},
                 {16, {0, 0, 0}},   {24, {28, 28, 28}}, {31, {63, 63, 63}}, {32, {0, 0, 63}},
                 {36, {63, 0, 63}}, {40, {63, 0, 0}},   {44, {63, 63, 0}},  {48, {0, 63, 0}},
                 {52, {0, 63, 63}}, {56, {31, 31, 63}}, {104, {0, 0, 28}},  {247, {11, 12, 16}},
                 {248, {0, 0, 0}},  {255, {0, 0, 0}}};
  for (const auto& s : samples) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(vga.dac.entries[s.entry][c], s.rgb[c]) << s.entry;
  }
  // Mode 13h's picture: 320 x 200 from linear offsets.
  WriteVideoMemory(321, 5);
  // One picosecond past the start of the retrace, because what is shown is latched only as the
  // clock moves on from that time.
  AdvanceLogicalClockTo(vga.Timing().RetraceStart(0) + 1);
  Picture picture;
  RenderDisplayedPicture(picture);
  EXPECT_EQ(picture.width, 320);
  EXPECT_EQ(picture.height, 200);
  EXPECT_EQ(picture.pixels[321], 5);
}

TEST_F(FreshMachine, SixteenColourModeShowsAClearedSixFortyByThreeFiftyScreen) {
  BiosSetMode(BIOS_MODE_320X200_256);
  // The earlier mode's memory is filled with ones, so the black screen below shows that the second
  // mode set clears it.
  for (uint32_t& word : vga.memory.planes) word = 0xFFFFFFFF;
  BiosSetMode(BIOS_MODE_640X350_16);
  Picture picture;
  RenderDisplayedPicture(picture);
  EXPECT_EQ(picture.width, 640);
  EXPECT_EQ(picture.height, 350);
  for (const uint8_t pixel : picture.pixels) ASSERT_EQ(pixel, 0);
  // Pixels of value 0 are black only if entry 0 of the DAC is black too.
  EXPECT_EQ(picture.dac[0][0], 0);
}

TEST_F(FreshMachine, TextModeShowsPrintedLinesInLightGreyOnBlack) {
  BiosSetMode(BIOS_MODE_TEXT_80X25);
  // BiosPrintLine writes each line to standard output as well as to the screen, so both are
  // checked from the same two calls.
  testing::internal::CaptureStdout();
  BiosPrintLine("Hi");
  BiosPrintLine("there");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Hi\nthere\n");
  Picture picture;
  RenderDisplayedPicture(picture);
  ASSERT_EQ(picture.width, 640);
  // 25 rows of 8-pixel glyphs make 200 lines, and 80 columns of 8 pixels make 640.
  ASSERT_EQ(picture.height, 200);
  // Light grey and black are the text colours 7 and 0.
  EXPECT_EQ(picture.dac[7][0], 42);
  EXPECT_EQ(picture.dac[7][2], 42);
  EXPECT_EQ(picture.dac[0][1], 0);
  const uint8_t* font = BiosCharacterSet(3);
  // Compares all 64 pixels of a character cell with the ROM glyph, ink as colour 7 and the rest as
  // 0. Row 1, column 4 starts at pixel 8 * 640 + 32 = 5152.
  const auto cellMatches = [&](int row, int column, uint8_t code) {
    for (int r = 0; r < 8; ++r) {
      for (int c = 0; c < 8; ++c) {
        const uint8_t expected = (font[8 * code + r] & (0x80 >> c)) ? 7 : 0;
        if (picture.pixels[(8 * row + r) * 640 + 8 * column + c] != expected) return false;
      }
    }
    return true;
  };
  EXPECT_TRUE(cellMatches(0, 0, 'H'));
  EXPECT_TRUE(cellMatches(0, 1, 'i'));
  EXPECT_TRUE(cellMatches(1, 4, 'e'));
  // "there" ends in column 4, so the next cell must still be blank, as must the row below the last
  // line.
  EXPECT_TRUE(cellMatches(1, 5, ' '));
  EXPECT_TRUE(cellMatches(2, 0, ' '));
}

TEST_F(FreshMachine, PrintingOnTheLastRowScrollsTheScreenUp) {
  BiosSetMode(BIOS_MODE_TEXT_80X25);
  testing::internal::CaptureStdout();
  for (int i = 0; i < TEXT_ROWS + 1; ++i) BiosPrintLine(std::to_string(i).c_str());
  // Ends the capture and drops the text, which is of no interest here and would otherwise clutter
  // the test's output.
  testing::internal::GetCapturedStdout();
  // Lines 0 and 1 have scrolled away: the top row is "2", the last printed "25" is on row 23.
  EXPECT_EQ(vga.memory.PlaneByte(0, TextCellOffset(0)), '2');
  // A blank second column tells the line "2" from "20" to "25", which start with the same digit.
  EXPECT_EQ(vga.memory.PlaneByte(0, TextCellOffset(1)), ' ');
  EXPECT_EQ(vga.memory.PlaneByte(0, TextCellOffset(23 * TEXT_COLUMNS)), '2');
  EXPECT_EQ(vga.memory.PlaneByte(0, TextCellOffset(23 * TEXT_COLUMNS + 1)), '5');
  // The row that scrolling frees holds spaces in plane 0, the characters, and the normal attribute
  // in plane 1.
  EXPECT_EQ(vga.memory.PlaneByte(0, TextCellOffset(24 * TEXT_COLUMNS)), ' ');
  EXPECT_EQ(vga.memory.PlaneByte(1, TextCellOffset(24 * TEXT_COLUMNS)), TEXT_ATTRIBUTE_NORMAL);
}

TEST(CharacterSetTest, PrintableCodesAreInkedAndAllDifferent) {
  const uint8_t* low = BiosCharacterSet(3);
  std::set<std::string> seen;
  for (int code = 33; code <= 126; ++code) {
    // The explicit length of 8 keeps zero rows, at which a string built from the pointer alone
    // would end.
    const std::string glyph(reinterpret_cast<const char*>(low + 8 * code), 8);
    EXPECT_NE(glyph, std::string(8, '\0')) << code;
    // insert returns false in second when an equal glyph is already in the set, which names the
    // later code of a matching pair.
    EXPECT_TRUE(seen.insert(glyph).second) << "code " << code << " repeats another";
  }
  for (int r = 0; r < 8; ++r) EXPECT_EQ(low[8 * ' ' + r], 0);
}

TEST(CharacterSetTest, TheHighHalfHoldsBuiltLettersShadesAndBlocks) {
  const uint8_t* low = BiosCharacterSet(3);
  const uint8_t* high = BiosCharacterSet(4);
  // The two halves lie one after the other, 128 glyphs of 8 bytes each, so code c is at low + 8 *
  // c for codes above 127 as well.
  EXPECT_EQ(high, low + 1024);
  // 130 (e acute) is an 'e' below an accent.
  for (int r = 2; r < 8; ++r) EXPECT_EQ(high[8 * (130 - 128) + r], low[8 * 'e' + r]);
  // Row 0 holds part of the accent, so it must be inked.
  EXPECT_NE(high[8 * (130 - 128)], 0);
  // 219 is the full block, 177 the half shade, 196 a horizontal line.
  for (int r = 0; r < 8; ++r) {
    EXPECT_EQ(high[8 * (219 - 128) + r], 0xFF);
    // Even rows are AAh and odd rows 55h, a chequerboard with half of the 64 pixels inked.
    EXPECT_EQ(high[8 * (177 - 128) + r], r % 2 ? 0x55 : 0xAA);
  }
  // Row 3 is inked across all eight columns, so lines in neighbouring cells join without a gap.
  EXPECT_EQ(high[8 * (196 - 128) + 3], 0xFF);
}
}  // namespace
