// The latch page copy, the blits, lines, pixels, rectangles and the clipped blit.
#include "video/page_drawing.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "machine/ports.h"
#include "tests/video/video_test_support.h"
#include "video/display_modes.h"

namespace {
// Checks drawing calls against snapshots: a typical test copies the planes, draws, lists the
// pixels that should now differ, and compares, so a stray write fails as well as a missing one.
// The fixture opens mode 4, fills pages 0 to 2 with a pattern and aims drawing at WorkPage. A
// snapshot must follow that fill, so a test that calls SetUp again takes a new one. A page spans
// 19200 offsets, 80 to a row, and pixel x lies in plane x mod 4 at offset x / 4 of its row. Some
// tests also read the masks and latches a call leaves.
class ModeFour : public FreshMachine {
 protected:
  void SetUp() override {
    FreshMachine::SetUp();
    ASSERT_EQ(OpenMode(4), -1);
    SetDrawPage(WorkPage);
    for (uint16_t page = 0; page < 3; ++page) FillPagePattern(page);
  }
};

// An image with zeros scattered through it (every fifth byte, counting from the first).
std::vector<uint8_t> SpeckledImage(int width, int height) {
  std::vector<uint8_t> image(width * height);
  // The second branch gives 1 to 150 and so never makes a zero of its own: the transparent pixels
  // are exactly those at multiples of five.
  for (int i = 0; i < width * height; ++i)
    image[i] = i % 5 == 0 ? 0 : static_cast<uint8_t>(1 + i % 150);
  return image;
}

// Turns a row-major image into the page pixels a blit at (x, y) should set. With transparent set,
// zero bytes are left out, so the comparison expects the old page byte there. Nothing is clipped:
// x + c may be negative or past 319, and the clipped test filters the list itself.
std::vector<ExpectedPixel> ImagePixels(const std::vector<uint8_t>& image, int x, int y, int width,
                                       int height, bool transparent) {
  std::vector<ExpectedPixel> pixels;
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      const uint8_t v = image[r * width + c];
      if (!transparent || v != 0) pixels.push_back({x + c, y + r, v});
    }
  }
  return pixels;
}

struct BlitCase {
  int x, y, width, height;
};
// "At298_228_22x12": a case's name says where it draws, and how large.
std::string PlaceName(int x, int y) {
  // A minus sign is not allowed in a GoogleTest parameter name, so -3 becomes "Minus3", as in
  // "AtMinus3_10".
  auto coordinate = [](int v) { return v < 0 ? "Minus" + std::to_string(-v) : std::to_string(v); };
  return "At" + coordinate(x) + "_" + coordinate(y);
}
class Blits : public ModeFour, public ::testing::WithParamInterface<BlitCase> {};

TEST_P(Blits, PlaceEveryImagePixelAndTouchNothingElse) {
  const auto [x, y, width, height] = GetParam();
  const std::vector<uint8_t> image = SpeckledImage(width, height);
  auto before = SnapshotPlanes();
  BlitOpaque(image.data(), x, y, width, height);
  EXPECT_TRUE(PlanesAreSnapshotWith(before, ImagePixels(image, x, y, width, height, false)));

  // The pages are filled afresh because the opaque blit has already put the same non-zero bytes
  // here; without this a transparent blit that drew nothing would still pass on them. The snapshot
  // is then retaken to match.
  ModeFour::SetUp();
  before = SnapshotPlanes();
  BlitTransparent(image.data(), x, y, width, height);
  EXPECT_TRUE(PlanesAreSnapshotWith(before, ImagePixels(image, x, y, width, height, true)));
}

// Every x mod 4, odd and even widths, widths below four.
INSTANTIATE_TEST_SUITE_P(EveryPlane, Blits,
                         ::testing::Values(BlitCase{0, 0, 5, 3}, BlitCase{1, 10, 5, 3},
                                           BlitCase{2, 20, 5, 3}, BlitCase{3, 30, 5, 3},
                                           BlitCase{3, 40, 1, 2}, BlitCase{2, 50, 3, 4},
                                           BlitCase{101, 60, 7, 5}, BlitCase{298, 228, 22, 12},
                                           BlitCase{157, 100, 20, 12}, BlitCase{0, 200, 8, 1}),
                         [](const auto& info) {
                           const BlitCase& c = info.param;
                           return PlaceName(c.x, c.y) + "_" + std::to_string(c.width) + "x" +
                                  std::to_string(c.height);
                         });

TEST_F(ModeFour, TransparentBlitOfZerosLeavesThePageAndOthersShowThroughNone) {
  const std::vector<uint8_t> zeros(20 * 12, 0);
  const auto before = SnapshotPlanes();
  BlitTransparent(zeros.data(), 13, 17, 20, 12);
  EXPECT_TRUE(ChangedBytes(before).empty());
  // Colour 1 is drawn however dark the DAC makes it; only 0 is transparent.
  const uint8_t dark[3] = {1, 0, 1};
  // Columns 13 to 15 are planes 1 to 3 of one offset, so the skipped middle pixel sits between two
  // written ones in the same word.
  BlitTransparent(dark, 13, 17, 3, 1);
  EXPECT_EQ(PagePixel(WorkPage, 13, 17), 1);
  // Column 14 is plane 2 of offset 14 / 4 = 3 in its row, and plane 2 is bits 16 to 23 of the
  // snapshot's word.
  EXPECT_EQ(PagePixel(WorkPage, 14, 17), before[(19200 + 17 * 80 + 14 / 4)] >> 16 & 0xFF);
  EXPECT_EQ(PagePixel(WorkPage, 15, 17), 1);
}

TEST_F(ModeFour, FourOpaqueStripsFillThePageExactly) {
  std::vector<uint8_t> strip(320 * 60);
  // Zeros recur every 199 bytes, and the opaque blit must write them like any other colour.
  for (int i = 0; i < 320 * 60; ++i) strip[i] = static_cast<uint8_t>(i % 199);
  SetDrawPage(BackgroundPage);
  const auto before = SnapshotPlanes();
  std::vector<ExpectedPixel> pixels;
  for (int16_t y = 0; y < 240; y += 60) {
    BlitOpaque(strip.data(), 0, y, 320, 60);
    const auto part = ImagePixels(strip, 0, y, 320, 60, false);
    pixels.insert(pixels.end(), part.begin(), part.end());
  }
  EXPECT_TRUE(PlanesAreSnapshotWith(before, pixels));
}

TEST_F(ModeFour, WidthZeroDrawsNothing) {
  const uint8_t image[4] = {1, 2, 3, 4};
  const auto before = SnapshotPlanes();
  BlitOpaque(image, 10, 10, 0, 4);
  // Here it is the height that is zero, so both empty dimensions are covered.
  BlitTransparent(image, 10, 10, 4, 0);
  EXPECT_TRUE(ChangedBytes(before).empty());
}

// Each page its own pattern, so that a copy between two pages, or one left out, shows.
void FillPagesApart() {
  for (uint16_t page = 0; page < 3; ++page) {
    for (int y = 0; y < 240; ++y) {
      // Values run from 200 to 249. Pages differ by a shift of 11 or 22, never a multiple of 50,
      // so the same position holds a different byte on each page.
      for (int x = 0; x < 320; ++x)
        SetPagePixel(page, x, y, static_cast<uint8_t>(200 + (x + 3 * y + 11 * page) % 50));
    }
  }
}

TEST_F(ModeFour, CopyWholePageCopiesAllPlanesAndLeavesTheSourceAlone) {
  FillPagesApart();
  const auto before = SnapshotPlanes();
  CopyWholePage(WorkPage, ScreenPage);
  for (uint32_t i = 0; i < 19200; ++i) {
    // One word holds all four planes at an offset, so a plane left out of the copy fails here.
    ASSERT_EQ(vga.memory.planes[i], before[19200 + i]) << i;
  }
  // Covers the source page, the third page and the bytes beyond the pages.
  for (uint32_t o = 19200; o < PLANE_BYTES; ++o) ASSERT_EQ(vga.memory.planes[o], before[o]) << o;
  // With a Bit Mask of 00h, writes would store the latches instead of the CPU's byte, so later
  // drawing relies on FFh being back.
  EXPECT_EQ(vga.graphics.registers[GC_BIT_MASK], 0xFF);
}

// A copy that ran would show: the pages differ, the copy leaves the Map Mask at 0Fh and the
// Bit Mask at FFh, and its last read loads the latches.
TEST_F(ModeFour, CopyWholePageIgnoresTheSamePageAndPagesOutOfRange) {
  FillPagesApart();
  // Valid pages are 0 to 2. The bad number appears on either side, both just past the end (3) and
  // as the largest 16-bit value.
  const std::pair<uint16_t, uint16_t> refused[] = {{1, 1}, {0, 0}, {1, 3}, {3, 1}, {0xFFFF, 0}};
  for (const auto& [source, destination] : refused) {
    // A word written to the index port carries the register index in its low byte and the value in
    // its high byte. Both masks are set again for each pair, to values a completed copy would not
    // leave.
    outw(PORT_SEQUENCER_INDEX, 0x0502);  // Map Mask 05h
    outw(PORT_GRAPHICS_INDEX, 0x3C08);   // Bit Mask 3Ch
    vga.memory.latches = 0x5A5A5A5A;     // no byte of any page
    const auto before = SnapshotPlanes();
    CopyWholePage(source, destination);
    EXPECT_TRUE(ChangedBytes(before).empty()) << source << " to " << destination;
    EXPECT_EQ(vga.memory.latches, 0x5A5A5A5Au) << source << " to " << destination;
    EXPECT_EQ(vga.sequencer.registers[SEQ_MAP_MASK], 0x05) << source << " to " << destination;
    EXPECT_EQ(vga.graphics.registers[GC_BIT_MASK], 0x3C) << source << " to " << destination;
  }
}

struct LineCase {
  int16_t x1, y1, x2, y2;
  std::vector<std::pair<int, int>> pixels;
};

// Both ends are included, and from must not exceed to or the list is empty; a leftward line
// therefore passes its ends in ascending order.
std::vector<std::pair<int, int>> Row(int y, int from, int to) {
  std::vector<std::pair<int, int>> pixels;
  for (int x = from; x <= to; ++x) pixels.push_back({x, y});
  return pixels;
}

TEST_F(ModeFour, PaintLineSetsExactlyTheWorkedExamplesPixels) {
  // Both ends are drawn, and a line and its reverse give the same pixels: (0, 0) to (3, 1) steps
  // down between columns 1 and 2 either way. The horizontal cases vary the edges: 5 to 6 lies
  // inside one offset, 4 to 7 fills one exactly, 3 to 4 straddles two, and 60 to 260 ends with a
  // single pixel in offset 65.
  const LineCase cases[] = {
      {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {3, 1, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
      {1, 3, 0, 0, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
      {10, 20, 13, 23, {{10, 20}, {11, 21}, {12, 22}, {13, 23}}},  // equal sides: diagonal
      {13, 20, 10, 23, {{13, 20}, {12, 21}, {11, 22}, {10, 23}}},  // leftwards across a byte
      {5, 7, 5, 7, {{5, 7}}},
      {6, 9, 6, 5, {{6, 5}, {6, 6}, {6, 7}, {6, 8}, {6, 9}}},
      {60, 50, 260, 50, Row(50, 60, 260)},
      {260, 50, 60, 50, Row(50, 60, 260)},
      {5, 3, 6, 3, Row(3, 5, 6)},
      {4, 3, 7, 3, Row(3, 4, 7)},
      {3, 3, 4, 3, Row(3, 3, 4)},
  };
  for (const LineCase& c : cases) {
    // All the lines share colour 9, so pixels left by an earlier case could hide ones this case
    // misses.
    ModeFour::SetUp();
    const auto before = SnapshotPlanes();
    PaintLine(c.x1, c.y1, c.x2, c.y2, 9);
    std::vector<ExpectedPixel> pixels;
    for (const auto& [x, y] : c.pixels) pixels.push_back({x, y, 9});
    EXPECT_TRUE(PlanesAreSnapshotWith(before, pixels))
        << "(" << c.x1 << ", " << c.y1 << ") to (" << c.x2 << ", " << c.y2 << ")";
  }
}

TEST_F(ModeFour, AHorizontalLineWithinOneByteIsOneWriteUnderMapMaskSix) {
  // Columns 5 and 6 are planes 1 and 2 of offset 1, giving the mask 02h | 04h = 06h. Colour 0 must
  // then clear just the two middle bytes of that word.
  PaintLine(5, 3, 6, 3, 0);
  EXPECT_EQ(vga.sequencer.registers[SEQ_MAP_MASK], 0x06);
  EXPECT_EQ(vga.memory.planes[19200 + 3 * 80 + 1] & 0x00FFFF00u, 0u);
}

TEST_F(ModeFour, AHorizontalLinePastTheLastColumnContinuesOnTheNextRow) {
  const auto before = SnapshotPlanes();
  // Offsets run on from row to row: column 320 of row 10 is 10 * 80 + 80 = 880, which is column 0
  // of row 11. PaintLine does not clip here.
  PaintLine(318, 10, 325, 10, 4);
  std::vector<ExpectedPixel> pixels{{318, 10, 4}, {319, 10, 4}};
  for (int x = 0; x <= 5; ++x) pixels.push_back({x, 11, 4});
  EXPECT_TRUE(PlanesAreSnapshotWith(before, pixels));
}

TEST_F(ModeFour, PlotPixelAndReadPixelMeetAtEveryPlane) {
  const auto before = SnapshotPlanes();
  // Only the low byte of the colour is stored: 0x100 + 40 is written as 40. Using the column as
  // colour shows which plane a wrong byte came from.
  for (int16_t x = 40; x < 44; ++x) PlotPixel(x, 7, static_cast<uint16_t>(0x100 + x));
  std::vector<ExpectedPixel> pixels;
  for (int x = 40; x < 44; ++x) pixels.push_back({x, 7, static_cast<uint8_t>(x)});
  EXPECT_TRUE(PlanesAreSnapshotWith(before, pixels));
  for (int16_t x = 40; x < 44; ++x) EXPECT_EQ(ReadPixel(x, 7), x);
  EXPECT_EQ(ReadPixel(44, 7), PagePixel(WorkPage, 44, 7));
}

TEST_F(ModeFour, FillRectFillsTheCornersInAnyOrder) {
  const auto before = SnapshotPlanes();
  // Both axes are given backwards and both corners are included: 12 columns by 4 rows. Columns 3
  // and 14 each fall partway through an offset, so both edges need a partial mask.
  FillRect(14, 9, 3, 6, 5);
  std::vector<ExpectedPixel> pixels;
  for (int y = 6; y <= 9; ++y) {
    for (int x = 3; x <= 14; ++x) pixels.push_back({x, y, 5});
  }
  EXPECT_TRUE(PlanesAreSnapshotWith(before, pixels));
}

TEST_F(ModeFour, CopyPageRectCopiesThroughTheLatchesWithMaskedEdges) {
  const auto before = SnapshotPlanes();
  // Latches return each byte to the plane it came from, so source and destination must start in
  // the same plane: 5 and 101 are both 1 mod 4. The corners are inclusive, making 10 by 3 pixels,
  // and a non-zero result means the copy was made.
  EXPECT_NE(CopyPageRect(BackgroundPage, 5, 2, 14, 4, WorkPage, 101, 30), 0);
  std::vector<ExpectedPixel> pixels;
  for (int y = 0; y <= 2; ++y) {
    for (int x = 0; x <= 9; ++x)
      pixels.push_back({101 + x, 30 + y, PagePixel(BackgroundPage, 5 + x, 2 + y)});
  }
  EXPECT_TRUE(PlanesAreSnapshotWith(before, pixels));
  EXPECT_EQ(vga.graphics.registers[GC_BIT_MASK], 0xFF);
}

TEST_F(ModeFour, CopyPageRectRefusesOtherPlanesAndBadPages) {
  const auto before = SnapshotPlanes();
  // Column 102 is plane 2 while column 5 is plane 1. The next two calls go back to 101, so the
  // page number alone is the reason for refusal.
  EXPECT_EQ(CopyPageRect(BackgroundPage, 5, 2, 14, 4, WorkPage, 102, 30), 0);
  EXPECT_EQ(CopyPageRect(3, 5, 2, 14, 4, WorkPage, 101, 30), 0);
  EXPECT_EQ(CopyPageRect(BackgroundPage, 5, 2, 14, 4, 3, 101, 30), 0);
  EXPECT_TRUE(ChangedBytes(before).empty());
}

struct ClipCase {
  int16_t x, y;
};
class ClippedBlit : public ModeFour, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(ClippedBlit, DrawsExactlyTheImagePixelsInsideThePage) {
  const auto [x, y] = GetParam();
  const int width = 7, height = 5;
  const std::vector<uint8_t> image = SpeckledImage(width, height);
  const auto before = SnapshotPlanes();
  BlitTransparentClipped(image.data(), x, y, width, height);
  std::vector<ExpectedPixel> pixels;
  for (const ExpectedPixel& p : ImagePixels(image, x, y, width, height, true)) {
    // Pixels off the page are dropped from the expected list, so one that wrapped to a
    // neighbouring row or page would show as a stray change.
    if (p.x >= 0 && p.x < 320 && p.y >= 0 && p.y < 240) pixels.push_back(p);
  }
  EXPECT_TRUE(PlanesAreSnapshotWith(before, pixels));
}

// The image is 7 by 5. At (315, 237) five columns and three rows remain, and at (100, -4) only the
// last row does. Starts at x = -7, x = 320 and y = 240 leave nothing, each by the narrowest
// margin, and (40, 40) needs no clipping.
INSTANTIATE_TEST_SUITE_P(Edges, ClippedBlit,
                         ::testing::Values(ClipCase{-3, 10}, ClipCase{-2, -2}, ClipCase{316, 100},
                                           ClipCase{315, 237}, ClipCase{100, -4},
                                           ClipCase{150, 238}, ClipCase{-7, 10}, ClipCase{320, 10},
                                           ClipCase{10, 240}, ClipCase{40, 40}),
                         [](const auto& info) { return PlaceName(info.param.x, info.param.y); });
}  // namespace
