// The picture as pixels, against a plain reference written from the components: every DAC
// entry in each host's layout, the bytes the page hands to its canvas, and a picture that
// shows every index at every alignment the vector loop can meet.
#include "hosts/common/picture_colours.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Every byte value in every component, so a component taken from the wrong place or
// converted otherwise than DacComponentTo8Bit shows.
void FillDac(uint8_t (&dac)[256][3]) {
  for (int i = 0; i < 256; ++i) {
    dac[i][0] = static_cast<uint8_t>(i);
    dac[i][1] = static_cast<uint8_t>(255 - i);
    dac[i][2] = static_cast<uint8_t>(i * 7 + 3);
  }
}

uint32_t Reference(const uint8_t (&dac)[256][3], PixelLayout layout, int index) {
  const uint32_t red = (dac[index][0] * 255 + 31) / 63 & 0xFF;
  const uint32_t green = (dac[index][1] * 255 + 31) / 63 & 0xFF;
  const uint32_t blue = (dac[index][2] * 255 + 31) / 63 & 0xFF;
  return red << layout.redShift | green << layout.greenShift | blue << layout.blueShift |
         layout.alwaysSet;
}

struct LayoutCase {
  const char* name;
  PixelLayout layout;
};
const LayoutCase LAYOUTS[] = {
    {"XRGB8888", XRGB8888},
    {"RGBA bytes", RGBA_BYTES},
    {"a window's ABGR8888", {0, 8, 16, 0xFF000000u}},
    {"a window's BGRX8888", {8, 16, 24, 0}},
};

TEST(DacColours, EveryEntryInEveryLayoutIsTheReference) {
  uint8_t dac[256][3];
  FillDac(dac);
  for (const LayoutCase& c : LAYOUTS) {
    SCOPED_TRACE(c.name);
    uint32_t colours[256];
    DacColours(dac, c.layout, colours);
    for (int i = 0; i < 256; ++i) {
      ASSERT_EQ(colours[i], Reference(dac, c.layout, i)) << "entry " << i;
    }
  }
}

// What the canvas and RetroArch read, byte by byte and word by word.
TEST(DacColours, TheLayoutsAreWhatTheirReadersTakeThemFor) {
  uint8_t dac[256][3] = {};
  dac[9][0] = 63;  // 255
  dac[9][1] = 1;   // 4
  dac[9][2] = 32;  // 130
  uint32_t colours[256];
  DacColours(dac, RGBA_BYTES, colours);
  uint8_t bytes[4];
  std::memcpy(bytes, &colours[9], sizeof bytes);
  EXPECT_EQ(bytes[0], 255);
  EXPECT_EQ(bytes[1], 4);
  EXPECT_EQ(bytes[2], 130);
  EXPECT_EQ(bytes[3], 255) << "the canvas needs an opaque alpha";
  DacColours(dac, XRGB8888, colours);
  EXPECT_EQ(colours[9], 0x00FF0482u);
  EXPECT_EQ(colours[0], 0u);
}

TEST(PictureToPixels, APictureOfEveryIndexIsTheReference) {
  Picture picture;
  FillDac(picture.dac);
  picture.width = 37;  // odd sizes: the vector loop ends with a partial vector
  picture.height = 29;
  picture.pixels.resize(size_t{picture.width} * picture.height);
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    picture.pixels[i] = static_cast<uint8_t>(i * 167 + 13);  // every index, four times over
  }
  for (const LayoutCase& c : LAYOUTS) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> pixels(picture.pixels.size() + 1, 0xDEADBEEFu);
    PictureToPixels(picture, c.layout, pixels.data());
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
      ASSERT_EQ(pixels[i], Reference(picture.dac, c.layout, picture.pixels[i])) << "pixel " << i;
    }
    EXPECT_EQ(pixels.back(), 0xDEADBEEFu) << "written past the picture";
  }
}

// A row of the window's picture starts anywhere and is of any length.
TEST(IndicesToPixels, AnyStartAndLengthIsTheReferenceAndNothingBeyond) {
  uint8_t dac[256][3];
  FillDac(dac);
  uint32_t colours[256];
  DacColours(dac, XRGB8888, colours);
  std::vector<uint8_t> indices(600);
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>(255 - i * 3);
  for (size_t start : {0, 1, 3, 7, 13}) {
    for (size_t count : {0, 1, 15, 16, 17, 31, 33, 320, 511}) {
      SCOPED_TRACE(::testing::Message() << "from " << start << ", " << count << " pixels");
      std::vector<uint32_t> pixels(start + count + 1, 0xDEADBEEFu);
      IndicesToPixels(indices.data() + start, count, colours, pixels.data() + start);
      for (size_t i = 0; i < start; ++i) ASSERT_EQ(pixels[i], 0xDEADBEEFu) << "before, at " << i;
      for (size_t i = start; i < start + count; ++i) {
        ASSERT_EQ(pixels[i], Reference(dac, XRGB8888, indices[i])) << "pixel " << i;
      }
      ASSERT_EQ(pixels[start + count], 0xDEADBEEFu) << "written past the end";
    }
  }
}

}  // namespace
