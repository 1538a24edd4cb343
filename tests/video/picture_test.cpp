// The displayed picture in mode 4 and its PNG.
#include "machine/picture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/common/picture_png.h"
#include "machine/ports.h"
#include "tests/support/scratch_folder.h"
#include "tests/video/video_test_support.h"
#include "video/dac.h"
#include "video/display_modes.h"
#include "video/page_drawing.h"

namespace {
// Page 1 is drawn on and shown while page 0 stays hidden, so a pixel read from the wrong page
// shows up as a wrong value.
TEST_F(FreshMachine, ThePictureIsTheShownPageAtTheLastRetraceOneRowEach) {
  ASSERT_EQ(OpenMode(4), -1);
  SetDrawPage(1);
  PlotPixel(0, 0, 3);
  PlotPixel(319, 239, 4);
  ShowPage(1);
  PlotPixel(5, 6, 7);  // after the retrace: the picture is read on demand, so it shows
  Picture picture;
  RenderDisplayedPicture(picture);
  ASSERT_EQ(picture.width, 320);
  ASSERT_EQ(picture.height, 240);
  EXPECT_EQ(picture.pixels[0], 3);
  // Pixels are stored row by row, one byte each, so (319, 239) is 239 * 320 + 319 = 76799, the
  // last of the 76800.
  EXPECT_EQ(picture.pixels[239 * 320 + 319], 4);
  EXPECT_EQ(picture.pixels[6 * 320 + 5], 7);
  SetDrawPage(0);
  PlotPixel(0, 0, 9);
  RenderDisplayedPicture(picture);
  EXPECT_EQ(picture.pixels[0], 3);  // page 0 is not shown
}

struct PngContents {
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colourType = 0;
  std::vector<png_color> palette;
  std::vector<uint8_t> pixels;
};

// Reads an open PNG file; an empty result when libpng refuses it.
PngContents ReadPngFile(std::FILE* file) {
  PngContents contents;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here with a nonzero value. The result is then a fresh
  // PngContents, since contents may be half filled by that time.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return PngContents{};
  }
  png_init_io(png, file);
  png_read_info(png, info);
  png_get_IHDR(png, info, &contents.width, &contents.height, &contents.bitDepth,
               &contents.colourType, nullptr, nullptr, nullptr);
  png_colorp palette = nullptr;
  int entries = 0;
  png_get_PLTE(png, info, &palette, &entries);
  // The palette pointer refers to storage that belongs to info, so the entries are copied before
  // the read struct is destroyed. Without a palette chunk the pointer stays null and the count 0,
  // which gives an empty vector.
  contents.palette.assign(palette, palette + entries);
  // One byte a pixel, as in an 8-bit palette image, so row y starts at y * width.
  contents.pixels.resize(contents.width * contents.height);
  for (png_uint_32 y = 0; y < contents.height; ++y) {
    png_read_row(png, contents.pixels.data() + y * contents.width, nullptr);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return contents;
}

// The file is opened and closed here, and ReadPngFile only borrows it. A file that can't be opened
// gives zero sizes, which fail the caller's first checks.
PngContents ReadPng(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return PngContents{};
  PngContents contents = ReadPngFile(file);
  std::fclose(file);
  return contents;
}

TEST_F(FreshMachine, APngOfThePictureReadsBackWithItsSizePixelsAndPalette) {
  ASSERT_EQ(OpenMode(4), -1);
  // The 320 columns run through all 256 colours and then repeat 0 to 63, so column 300 holds 44.
  for (int16_t x = 0; x < 320; ++x) PaintLine(x, 0, x, 239, static_cast<uint16_t>(x % 256));
  SetDacColour(0, 0, 0, 0);
  SetDacColour(1, 1, 31, 32);
  SetDacColour(255, 63, 62, 2);
  WaitRetrace();
  Picture picture;
  RenderDisplayedPicture(picture);

  const ScratchFolder folder("picture");
  const std::string path = (folder / "picture.png").string();
  const char* error = nullptr;
  ASSERT_TRUE(WritePicturePng(picture, path.c_str(), &error)) << error;
  const PngContents png = ReadPng(path);

  EXPECT_EQ(png.width, 320u);
  EXPECT_EQ(png.height, 240u);
  EXPECT_EQ(png.bitDepth, 8);
  EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);
  ASSERT_EQ(png.palette.size(), 256u);
  // (c * 255 + 31) / 63: 1 -> 4, 31 -> 125, 32 -> 130, 62 -> 251, 63 -> 255, 2 -> 8.
  EXPECT_EQ(png.palette[1].red, 4);
  EXPECT_EQ(png.palette[1].green, 125);
  // 31 and 32 lie on either side of a rounding edge: 31 * 255 / 63 is 125.48 and goes down, 32 *
  // 255 / 63 is 129.52 and goes up to 130, where plain truncation would give 129.
  EXPECT_EQ(png.palette[1].blue, 130);
  EXPECT_EQ(png.palette[255].red, 255);
  EXPECT_EQ(png.palette[255].green, 251);
  EXPECT_EQ(png.palette[255].blue, 8);
  EXPECT_EQ(png.pixels, picture.pixels);
  EXPECT_EQ(png.pixels[300], 300 % 256);
}

TEST(PicturePngTest, AnUnwritablePathIsRefusedWithAReason) {
  Picture picture;
  picture.width = 2;
  picture.height = 1;
  picture.pixels = {0, 1};
  const char* error = nullptr;
  EXPECT_FALSE(WritePicturePng(picture, "/nonexistent-folder/shot.png", &error));
  ASSERT_NE(error, nullptr);
  EXPECT_FALSE(std::string(error).empty());
  // A default Picture must be refused without leaving a file behind. The check presumes that no
  // file of this name exists beforehand.
  Picture empty;
  EXPECT_FALSE(WritePicturePng(empty, "/tmp/never-written.png", &error));
  EXPECT_FALSE(std::filesystem::exists("/tmp/never-written.png"));
}
}  // namespace
