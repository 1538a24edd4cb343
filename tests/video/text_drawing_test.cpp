// Glyphs and text on the draw page, the two font halves, and the clipped text.
#include "video/text_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "machine/ports.h"
#include "machine/video_bios.h"
#include "tests/video/video_test_support.h"
#include "video/display_modes.h"

namespace {
// A font whose every glyph is distinct and asymmetric: glyph g, row r is g + 37 r, and the
// glyph of code 0 (and of every code that is a multiple of 128) is empty.
struct TestFont {
  // 128 glyphs of 8 bytes, one byte a row, so glyph g starts at 8 * g.
  uint8_t bytes[1024];
  // The code multiplies the glyph number by the salt: row r of glyph g is (g * salt + 37 * r) mod
  // 256. With salt 3, 'A' (65) starts with 195 and 232.
  explicit TestFont(uint8_t salt) {
    for (int g = 0; g < 128; ++g) {
      for (int r = 0; r < 8; ++r)
        bytes[8 * g + r] = g == 0 ? 0 : static_cast<uint8_t>(g * salt + 37 * r);
    }
  }
};

// Fixture for drawing on a patterned WorkPage in mode 4. Codes below 128 take their glyphs from
// the table in low, the others from the ROM's high half, so a test can work out its expected
// pixels from low and high without asking the library.
class Text : public FreshMachine {
 protected:
  // The base class prepares the machine before the mode is opened. A failed assertion here makes
  // GoogleTest skip the test body.
  void SetUp() override {
    FreshMachine::SetUp();
    ASSERT_EQ(OpenMode(4), -1);
    SetDrawPage(WorkPage);
    FillPagePattern(WorkPage);
    // The library draws with its own tables: the game's, filled here, and the ROM's.
    std::memcpy(videoLibrary.gameFont, low.bytes, sizeof low.bytes);
    // The second argument picks the half: 0 serves codes 0 to 127, 1 serves 128 to 255.
    SetFontHalf(GAME_FONT, 0);
    SetFontHalf(BIOS_HIGH_FONT, 1);
  }
  TestFont low{3};
  // Indexed from code 128, so the glyph of code c is at 8 * (c - 128).
  const uint8_t* high = BiosCharacterSet(4);
};

// Lists the pixels a glyph should leave with its top left corner at (x, y). Bit 7 is the leftmost
// column, so a row of 0x81 inks x and x + 7. With the default background of -1 the uninked pixels
// are left out, as for transparent drawing; with a colour from 0 up the list holds all 64 pixels
// of the cell.
std::vector<ExpectedPixel> GlyphPixels(const uint8_t* glyph, int x, int y, uint8_t colour,
                                       int background = -1) {
  std::vector<ExpectedPixel> pixels;
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      if (glyph[r] & (0x80 >> c)) {
        pixels.push_back({x + c, y + r, colour});
      } else if (background >= 0) {
        pixels.push_back({x + c, y + r, static_cast<uint8_t>(background)});
      }
    }
  }
  return pixels;
}

TEST_F(Text, AGlyphInksTheSamePixelsAtEveryXModFour) {
  for (int16_t x = 40; x < 48; ++x) {
    // Each x starts from the same page. Ink left by the glyph before would already have colour 12
    // and could hide a missed write.
    FillPagePattern(WorkPage);
    const auto before = SnapshotPlanes();
    GlyphTransparent(65, x, 20, 12);
    EXPECT_TRUE(PlanesAreSnapshotWith(before, GlyphPixels(low.bytes + 8 * 65, x, 20, 12)))
        << "x = " << x;
  }
}

// A byte position holds four neighbouring pixels, one in each plane. Eight pixels from x = 40 fill
// positions 10 and 11, while from x = 41 they reach pixel 48 and so touch 10, 11 and 12.
TEST_F(Text, AGlyphTouchesTwoBytePositionsARowAtAMultipleOfFourAndThreeOtherwise) {
  uint8_t full[1024];
  // With every pixel inked, the first and last columns of the cell are written too, so the
  // outermost byte positions can show a change.
  std::memset(full, 0xFF, sizeof full);
  std::memcpy(videoLibrary.gameFont, full, sizeof full);
  for (int16_t x : {40, 41}) {
    FillPagePattern(WorkPage);
    const auto before = SnapshotPlanes();
    GlyphTransparent('A', x, 20, 1);
    std::vector<uint16_t> offsets;
    for (const PlaneByteRef& changed : ChangedBytes(before)) {
      // Keeps only the glyph's first row, row 20 of the page that starts at 19200. The front and
      // back checks below need the changes listed by rising offset.
      if (changed.offset < 19200 + 21 * 80) offsets.push_back(changed.offset);
    }
    const size_t positions = x % 4 == 0 ? 2 : 3;
    EXPECT_EQ(offsets.front(), 19200 + 20 * 80 + x / 4);
    EXPECT_EQ(offsets.back(), 19200 + 20 * 80 + x / 4 + positions - 1);
  }
}

TEST_F(Text, TextTransparentDrawsUpToMaxLengthOrTheFirstZeroEightPixelsApart) {
  const auto before = SnapshotPlanes();
  TextTransparent("ABCDE", 5, 72, 30, 9);
  std::vector<ExpectedPixel> pixels;
  for (int i = 0; i < 5; ++i) {
    const auto glyph = GlyphPixels(low.bytes + 8 * ('A' + i), 72 + 8 * i, 30, 9);
    pixels.insert(pixels.end(), glyph.begin(), glyph.end());
  }
  EXPECT_TRUE(PlanesAreSnapshotWith(before, pixels));
  int rightmost = 0;
  for (const auto& p : pixels) rightmost = std::max(rightmost, p.x);
  // The fifth cell starts at 72 + 4 * 8 = 104 and ends at 111. This is an upper bound, as the last
  // column need not be inked.
  EXPECT_LE(rightmost, 111);

  FillPagePattern(WorkPage);
  const auto again = SnapshotPlanes();
  // The text stops at the zero although the maximum of 5 would take in C and D. The next call has
  // a maximum of 0 and must draw nothing.
  TextTransparent("AB\0CD", 5, 72, 30, 9);
  TextTransparent("XYZ", 0, 72, 60, 9);
  std::vector<ExpectedPixel> two = GlyphPixels(low.bytes + 8 * 'A', 72, 30, 9);
  const auto b = GlyphPixels(low.bytes + 8 * 'B', 80, 30, 9);
  two.insert(two.end(), b.begin(), b.end());
  EXPECT_TRUE(PlanesAreSnapshotWith(again, two));
}

TEST_F(Text, CodesFromOneHundredTwentyEightComeFromTheHighFont) {
  const auto before = SnapshotPlanes();
  // Where char is signed, 130 is stored as -126, so the drawing code must take the character as
  // unsigned to find glyph 130 - 128 = 2 of the high font.
  const char text[] = {static_cast<char>(130), 65, 0};
  TextTransparent(text, 2, 21, 50, 3);
  std::vector<ExpectedPixel> pixels = GlyphPixels(high + 8 * 2, 21, 50, 3);
  const auto a = GlyphPixels(low.bytes + 8 * 65, 29, 50, 3);
  pixels.insert(pixels.end(), a.begin(), a.end());
  EXPECT_TRUE(PlanesAreSnapshotWith(before, pixels));
}

TEST_F(Text, SetFontHalfKeepsAReferenceAndChoosesTheHalfByBitZero) {
  // Only bit 0 of the half counts: 2 means the low half and 3 the high half.
  SetFontHalf(BIOS_LOW_FONT, 2);
  EXPECT_EQ(VideoState.lowFont, BIOS_LOW_FONT);
  EXPECT_EQ(VideoState.highFont, BIOS_HIGH_FONT);
  SetFontHalf(GAME_FONT, 3);
  EXPECT_EQ(VideoState.highFont, GAME_FONT);
  // A number that is no table changes neither half.
  SetFontHalf(FONT_TABLE_COUNT, 0);
  SetFontHalf(200, 1);
  EXPECT_EQ(VideoState.lowFont, BIOS_LOW_FONT);
  EXPECT_EQ(VideoState.highFont, GAME_FONT);
  // Puts the game's table back in the low half, where 'Q' (81) is looked up.
  SetFontHalf(GAME_FONT, 2);
  // Changing the table afterwards changes the text drawn afterwards.
  videoLibrary.gameFont[8 * 'Q'] = 0x81;
  const auto before = SnapshotPlanes();
  GlyphTransparent('Q', 100, 100, 5);
  EXPECT_TRUE(
      PlanesAreSnapshotWith(before, GlyphPixels(videoLibrary.gameFont + 8 * 'Q', 100, 100, 5)));
  // 0x81 inks only the first and last columns of the top row, x = 100 and 107.
  EXPECT_EQ(PagePixel(WorkPage, 100, 100), 5);
  EXPECT_EQ(PagePixel(WorkPage, 107, 100), 5);
}

TEST_F(Text, AHalfWithoutAFontDrawsBlankGlyphs) {
  SetFontHalf(NO_FONT, 0);
  SetFontHalf(NO_FONT, 1);
  const auto before = SnapshotPlanes();
  // 0x82 is code 130, so this one string asks both halves for a glyph.
  TextTransparent("AB\x82", 3, 40, 40, 9);
  EXPECT_TRUE(ChangedBytes(before).empty());
  GlyphOpaque('A', 80, 40, 7, 4);
  // The snapshot still holds because the transparent text changed nothing. low.bytes starts with
  // the empty glyph 0, so the expected cell is 64 pixels of background colour 4.
  EXPECT_TRUE(PlanesAreSnapshotWith(before, GlyphPixels(low.bytes, 80, 40, 7, 4)));
}

TEST_F(Text, ABlankGlyphChangesNothingTransparentAndFillsItsCellOpaque) {
  const auto before = SnapshotPlanes();
  GlyphTransparent(0, 33, 40, 7);
  EXPECT_TRUE(ChangedBytes(before).empty());
  GlyphOpaque(0, 33, 40, 7, 4);
  EXPECT_TRUE(PlanesAreSnapshotWith(before, GlyphPixels(low.bytes, 33, 40, 7, 4)));
}

TEST_F(Text, OpaqueTextWritesAllSixtyFourPixelsOfEachCellAndNoNeighbour) {
  // One x on a byte position boundary and one in the middle, where the cell's edge shares its
  // bytes' offsets with neighbouring pixels.
  for (int16_t x : {64, 66}) {
    FillPagePattern(WorkPage);
    const auto before = SnapshotPlanes();
    TextOpaque("Mn", 2, x, 8, 15, 2);
    std::vector<ExpectedPixel> pixels = GlyphPixels(low.bytes + 8 * 'M', x, 8, 15, 2);
    const auto n = GlyphPixels(low.bytes + 8 * 'n', x + 8, 8, 15, 2);
    pixels.insert(pixels.end(), n.begin(), n.end());
    EXPECT_TRUE(PlanesAreSnapshotWith(before, pixels)) << "x = " << x;
  }
}

// The shadow is drawn first, one pixel right and down, and the text over it. The shadow of 'H'
// covers x = 73 to 80 and so reaches into the cell of 'i'; the expected list keeps the same order,
// all shadow before all text.
TEST_F(Text, TheShadowShowsOnlyWhereTheTextDoesNotCoverIt) {
  const auto before = SnapshotPlanes();
  TextTransparent("Hi", 2, 73, 91, 150);
  TextTransparent("Hi", 2, 72, 90, 162);
  std::vector<ExpectedPixel> pixels;
  for (int i = 0; i < 2; ++i) {
    const uint8_t* glyph = low.bytes + 8 * "Hi"[i];
    const auto shadow = GlyphPixels(glyph, 73 + 8 * i, 91, 150);
    pixels.insert(pixels.end(), shadow.begin(), shadow.end());
  }
  for (int i = 0; i < 2; ++i) {
    const auto text = GlyphPixels(low.bytes + 8 * "Hi"[i], 72 + 8 * i, 90, 162);
    pixels.insert(pixels.end(), text.begin(), text.end());  // later entries win
  }
  EXPECT_TRUE(PlanesAreSnapshotWith(before, pixels));
}

// Top left corner of the first character, which may lie outside the page.
struct ClipCase {
  int16_t x, y;
};
// "AtMinus4_100": a case's name says where it draws.
std::string PlaceName(int x, int y) {
  auto coordinate = [](int v) { return v < 0 ? "Minus" + std::to_string(-v) : std::to_string(v); };
  return "At" + coordinate(x) + "_" + coordinate(y);
}
class ClippedText : public Text, public ::testing::WithParamInterface<ClipCase> {};

// The expected pixels are those of the unclipped text with everything outside 320 x 240 dropped.
// At x = 295 the fourth glyph starts at 319 and keeps one column; at x = -40 the text ends at -9
// and nothing may change; at y = 236 four rows remain.
TEST_P(ClippedText, DrawsExactlyTheGlyphPixelsInsideThePage) {
  const auto [x, y] = GetParam();
  const char text[] = "Wxyz";
  const auto before = SnapshotPlanes();
  TextTransparentClipped(text, 4, x, y, 6);
  std::vector<ExpectedPixel> pixels;
  for (int i = 0; i < 4; ++i) {
    for (const ExpectedPixel& p : GlyphPixels(low.bytes + 8 * text[i], x + 8 * i, y, 6)) {
      if (p.x >= 0 && p.x < 320 && p.y >= 0 && p.y < 240) pixels.push_back(p);
    }
  }
  EXPECT_TRUE(PlanesAreSnapshotWith(before, pixels));
}

// The help screen's 40-character line starts at x = -4.
INSTANTIATE_TEST_SUITE_P(Edges, ClippedText,
                         ::testing::Values(ClipCase{-4, 100}, ClipCase{-3, 100}, ClipCase{-9, 0},
                                           ClipCase{295, 100}, ClipCase{290, 236}, ClipCase{10, -5},
                                           ClipCase{-40, 100}, ClipCase{12, 12}),
                         [](const auto& info) { return PlaceName(info.param.x, info.param.y); });

// The line covers x = -4 to 315. A column left of the page that was drawn anyway would land at the
// end of the row above, for row 200 at offset 19200 + 200 * 80 - 1, just below the range allowed
// here.
TEST_F(Text, ClippedFortyCharacterLineAtMinusFourKeepsToItsPage) {
  const std::string line(40, 'W');
  const auto before = SnapshotPlanes();
  TextTransparentClipped(line.c_str(), 40, -4, 200, 6);
  for (const PlaneByteRef& changed : ChangedBytes(before)) {
    ASSERT_GE(changed.offset, 19200 + 200 * 80);
    ASSERT_LT(changed.offset, 19200 + 208 * 80);
  }
}
}  // namespace
