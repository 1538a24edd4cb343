// Mode set-up and its refusals, the draw and shown page, the window, ClearPage.
#include "video/display_modes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "machine/picture.h"
#include "machine/ports.h"
#include "machine/video_bios.h"
#include "tests/video/video_test_support.h"
#include "video/mode_table.h"

namespace {
// Opens display modes on a simulated VGA and compares the library's own state record with the
// adapter's registers, video memory and rendered picture. A mode must be open before pages and
// windows mean anything: opening returns -1 on success and 0 on refusal, and sets the page
// offsets, window limits and line length that the later calls use. Each element of video memory
// holds one byte for each of the four planes, so one offset covers four neighbouring pixels.
TEST_F(FreshMachine, OpenModeFourSetsUpThreePagesAndClearsAllFourPlanes) {
  // Non-zero everywhere beforehand, so an offset that the mode set does not clear is noticed.
  for (uint32_t& word : vga.memory.planes) word = 0xDEADBEEF;
  ASSERT_EQ(OpenMode(4), -1);
  EXPECT_EQ(VideoState.lineBytes, 80);
  EXPECT_EQ(VideoState.pageBytes, 19200u);
  EXPECT_EQ(VideoState.pageCount, 3);
  EXPECT_EQ(VideoState.pageOffset[0], 0);
  EXPECT_EQ(VideoState.pageOffset[1], 19200);
  EXPECT_EQ(VideoState.pageOffset[2], 38400);
  EXPECT_EQ(VideoState.drawPage, 0);
  EXPECT_EQ(VideoState.shownPage, 0);
  EXPECT_EQ(VideoState.maxWindowX, 0);
  EXPECT_EQ(VideoState.maxWindowY, 0);
  EXPECT_EQ(VideoState.virtualHeight, 240);
  // Three pages take 57600 offsets; the loop goes on to the end of the plane, so the part behind
  // the last page must be cleared too.
  for (uint32_t o = 0; o < PLANE_BYTES; ++o) ASSERT_EQ(vga.memory.planes[o], 0u) << o;
  EXPECT_EQ(VideoState.lowFont, BIOS_LOW_FONT);
  EXPECT_EQ(VideoState.highFont, BIOS_HIGH_FONT);
}

TEST_F(FreshMachine, OpenModeFourLeavesTheAdapterUnchainedOnFourHundredEightyLineTiming) {
  ASSERT_EQ(OpenMode(4), -1);
  EXPECT_FALSE(vga.sequencer.chain4);
  EXPECT_EQ(vga.sequencer.registers[SEQ_MEMORY_MODE], 0x06);
  EXPECT_TRUE(vga.sequencer.Running());
  EXPECT_EQ(vga.miscOutput, 0xE3);
  // Register 0x12 holds 0xDF, and bit 1 of register 0x07 adds 256: 479, the last of 480 lines. The
  // low bits of 0x41 in register 0x09 show each row twice, which leaves 240 rows.
  const uint8_t expected[][2] = {{0x00, 0x5F}, {0x01, 0x4F}, {0x05, 0x80}, {0x06, 0x0D},
                                 {0x07, 0x3E}, {0x09, 0x41}, {0x10, 0xEA}, {0x11, 0x8C},
                                 {0x12, 0xDF}, {0x13, 40},   {0x14, 0x00}, {0x17, 0xE3}};
  for (const auto& [index, value] : expected) {
    EXPECT_EQ(vga.crtc.registers[index], value) << "CRTC " << int{index};
  }
  EXPECT_EQ(vga.graphics.registers[GC_BIT_MASK], 0xFF);
}

// lineBytes is compared for accepted cases only, so refused ones carry 0.
struct SizedCase {
  uint16_t mode, width, height, pages;
  bool accepted;
  uint16_t lineBytes;
};

// FreshMachine already brings the test base class, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class OpenModeSizedCases : public FreshMachine, public ::testing::WithParamInterface<SizedCase> {};

TEST_P(OpenModeSizedCases, AcceptsOrRefuses) {
  const SizedCase c = GetParam();
  EXPECT_EQ(OpenModeSized(c.mode, c.width, c.height, c.pages), c.accepted ? -1 : 0);
  if (c.accepted) {
    EXPECT_EQ(VideoState.lineBytes, c.lineBytes);
    EXPECT_EQ(VideoState.pageCount, c.pages);
    // The CRTC counts the line length in words of two bytes: 80 bytes give 40.
    EXPECT_EQ(vga.crtc.registers[CRTC_OFFSET], c.lineBytes / 2);
  }
}

// Mode, size and pages in words: "Mode4_327x240_3Pages".
std::string SizedCaseName(const ::testing::TestParamInfo<SizedCase>& info) {
  // Test names may hold only letters, digits and underscores and must differ from one another, so
  // all four request values go into the name.
  const SizedCase& c = info.param;
  return "Mode" + std::to_string(c.mode) + "_" + std::to_string(c.width) + "x" +
         std::to_string(c.height) + "_" + std::to_string(c.pages) + "Pages";
}

// The width is rounded down to a multiple of 8 before it is judged, and width / 4 * height * pages
// may be at most 65536. The low byte of 259 is 3, so a page count cut to eight bits would wrongly
// pass. A height of 819 is refused although 80 * 819 = 65520 would fit, so 818 is a limit of its
// own.
INSTANTIATE_TEST_SUITE_P(
    Sizes, OpenModeSizedCases,
    ::testing::Values(SizedCase{4, 327, 240, 3, true, 80},  // rounded down to 320
                      SizedCase{4, 320, 240, 4, false, 0}, SizedCase{4, 320, 240, 259, false, 0},
                      SizedCase{4, 320, 240, 0, false, 0},
                      SizedCase{0, 320, 200, 4, true, 80},   // 64000 bytes a plane
                      SizedCase{0, 328, 200, 4, false, 0},   // 65600
                      SizedCase{5, 512, 512, 1, true, 128},  // exactly 65536
                      SizedCase{4, 319, 240, 1, false, 0},   // rounds to 312
                      SizedCase{4, 320, 239, 1, false, 0},
                      SizedCase{4, 1088, 240, 1, true, 272},  // the largest width
                      SizedCase{4, 1096, 240, 1, false, 0}, SizedCase{4, 320, 818, 1, true, 80},
                      SizedCase{4, 320, 819, 1, false, 0}, SizedCase{8, 320, 240, 1, false, 0},
                      SizedCase{0xFFFF, 320, 240, 1, false, 0}),
    SizedCaseName);

TEST_F(FreshMachine, EveryModeOpensAtItsScreenSizeWithItsMostPages) {
  // The modes follow one another on the same machine, so each must also replace what the one
  // before it set.
  for (uint16_t mode = 0; mode < MODE_COUNT; ++mode) {
    const ModeRecord& r = ModeTable[mode];
    ASSERT_EQ(OpenMode(mode), -1) << mode;
    EXPECT_EQ(VideoState.pageCount, r.maxPages);
    EXPECT_EQ(VideoState.lineBytes, r.screenWidth / 4);
    EXPECT_EQ(vga.miscOutput, r.miscOutput);
    Picture picture;
    RenderDisplayedPicture(picture);
    EXPECT_EQ(picture.width, r.screenWidth) << mode;
    EXPECT_EQ(picture.height, r.screenHeight) << mode;
  }
}

TEST_F(FreshMachine, ARefusedRequestTouchesNothing) {
  ASSERT_EQ(OpenMode(4), -1);
  // Draw page, memory and DAC are moved off their initial values, so a refusal that reset them
  // would be caught.
  SetDrawPage(2);
  vga.memory.planes[1234] = 0x01020304;
  vga.dac.entries[7][0] = 33;
  const VideoStateRecord stateBefore = VideoState;
  const auto planesBefore = SnapshotPlanes();
  // Copied to the heap because the structure includes the whole video memory.
  Vga* registersBefore = new Vga(vga);

  // One refusal for the mode number and two for size: 4 * 19200 = 76800 and 82 * 200 * 4 = 65600
  // bytes a plane.
  EXPECT_EQ(OpenMode(8), 0);
  EXPECT_EQ(OpenModeSized(4, 320, 240, 4), 0);
  EXPECT_EQ(OpenModeSized(0, 328, 200, 4), 0);

  EXPECT_EQ(std::memcmp(&stateBefore, &VideoState, sizeof VideoState), 0);
  EXPECT_TRUE(ChangedBytes(planesBefore).empty());
  EXPECT_EQ(std::memcmp(registersBefore, &vga, sizeof vga), 0);
  delete registersBefore;
}

TEST_F(FreshMachine, SetDrawPageIgnoresPagesOutOfRangeAndBeforeAnyModeSet) {
  // No mode is open and the page count is 0, so even page 0 is out of range and the call changes
  // nothing.
  SetDrawPage(0);
  EXPECT_EQ(GetDrawPage(), 0);
  EXPECT_EQ(VideoState.pageCount, 0);
  ASSERT_EQ(OpenMode(4), -1);
  SetDrawPage(2);
  EXPECT_EQ(GetDrawPage(), 2);
  EXPECT_EQ(VideoState.drawOffset, 38400);
  // The first page past the end: neither the page number nor its offset may change.
  SetDrawPage(3);
  EXPECT_EQ(GetDrawPage(), 2);
  EXPECT_EQ(VideoState.drawOffset, 38400);
}

TEST_F(FreshMachine, ClearPageFillsExactlyTheDrawPage) {
  ASSERT_EQ(OpenMode(4), -1);
  SetDrawPage(1);
  ClearPage(0x1A7);  // low 8 bits
  for (uint32_t o = 0; o < PLANE_BYTES; ++o) {
    // Page 1 covers offsets 19200 to 38399, with the colour byte repeated for the four planes.
    const uint32_t expected = (o >= 19200 && o < 38400) ? 0xA7A7A7A7u : 0u;
    ASSERT_EQ(vga.memory.planes[o], expected) << o;
  }
}

TEST_F(FreshMachine, ClearPageOfASixtyFourKilobytePageClearsEveryOffset) {
  // 128 bytes * 512 lines = 65536, which a 16-bit count would hold as 0.
  ASSERT_EQ(OpenModeSized(5, 512, 512, 1), -1);
  EXPECT_EQ(VideoState.pageBytes, 65536u);
  ClearPage(9);
  for (uint32_t o = 0; o < PLANE_BYTES; ++o) ASSERT_EQ(vga.memory.planes[o], 0x09090909u) << o;
}

// A host that keeps the top-left corner of every picture it is shown, as the page position
// of that corner, found by its colour.
class CornerRecorder : public HostLink {
 public:
  // Runs at each retrace and renders what the adapter is showing at that moment.
  void Retrace() override {
    Picture picture;
    RenderDisplayedPicture(picture);
    corners.push_back(picture.pixels[0]);
  }
  std::vector<int> corners;
};

// ScrollWindow writes the start address before a retrace and the panning just after it
// begins; a VGA takes the start address at the retrace and the panning as the next frame's
// display begins, so both are in force from the same frame on.
TEST_F(FreshMachine, AfterScrollWindowTheNextPictureHasTheNewStartAddressAndPanning) {
  ASSERT_EQ(OpenModeSized(4, 512, 400, 1), -1);
  SetPagePixel(0, 0, 0, 10);  // the old window's corner
  // Pixel (7, 3) needs start address 3 * 128 + 1 and a pan of 3. Colour 11 in the corner would
  // mean that the address had arrived a frame before the panning.
  SetPagePixel(0, 4, 3, 11);  // the new start address with the old panning
  SetPagePixel(0, 7, 3, 12);  // the new window's corner
  ScrollWindow(0, 0, 0);
  WaitRetrace();
  // Linked only after the old window is on display, so the recording starts with the scroll
  // itself.
  CornerRecorder host;
  SetHostLink(&host);
  ScrollWindow(0, 7, 3);
  const size_t during = host.corners.size();
  WaitRetrace();
  WaitRetrace();
  // Without a picture recorded after the call, the second loop would check nothing.
  ASSERT_GT(host.corners.size(), during);
  for (size_t k = 0; k < during; ++k) EXPECT_EQ(host.corners[k], 10) << "picture " << k;
  for (size_t k = during; k < host.corners.size(); ++k) {
    EXPECT_EQ(host.corners[k], 12) << "picture " << k << " after ScrollWindow returned";
  }
  Picture picture;
  RenderDisplayedPicture(picture);
  EXPECT_EQ(int{picture.pixels[0]}, 12);
}

TEST_F(FreshMachine, ScrollWindowMovesTheStartAddressAndPansByTheRemainder) {
  ASSERT_EQ(OpenModeSized(4, 512, 400, 1), -1);
  // Page size less screen size: 512 - 320 and 400 - 240.
  EXPECT_EQ(VideoState.maxWindowX, 192);
  EXPECT_EQ(VideoState.maxWindowY, 160);
  ScrollWindow(0, 7, 3);
  EXPECT_EQ(VideoState.windowOffset, 3 * 128 + 1);
  EXPECT_EQ(vga.shownStartAddress, 3 * 128 + 1);
  // In 256-colour modes the panning register counts half pixels, so a pan of 3 is stored as 6.
  EXPECT_EQ(vga.attribute.registers[ATTR_PIXEL_PANNING], 6);
  // The pixel at (7, 3) of the page is the picture's top-left corner.
  SetPagePixel(0, 7, 3, 77);
  SetPagePixel(0, 6, 3, 66);
  WaitRetrace();  // the next frame shows the panning
  Picture picture;
  RenderDisplayedPicture(picture);
  EXPECT_EQ(picture.width, 320);
  EXPECT_EQ(picture.pixels[0], 77);

  const uint16_t offset = VideoState.windowOffset;
  // The limits themselves are allowed; 193 and 161 are each one too far, and a refused call leaves
  // the window where it was.
  ScrollWindow(0, 193, 0);  // beyond maxWindowX
  ScrollWindow(0, 0, 161);
  ScrollWindow(1, 0, 0);  // no page 1
  EXPECT_EQ(VideoState.windowOffset, offset);
  // ShowPage keeps the window position.
  ShowPage(0);
  EXPECT_EQ(vga.shownStartAddress, offset);
}
}  // namespace
