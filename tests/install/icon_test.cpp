// The icon the build draws for the desktop: every usual size, square, see-through round its
// edge, each a whole-multiple enlargement of its scene (no smoothed or stretched pixels) in
// the colours of the game's play palette.
#include <png.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "tools/art/palette_source.h"

namespace {

// Reads the built PNG icons with libpng and checks them pixel by pixel. ReadIcon gives a picture
// of width 0 for a file it cannot use, so the tests assert the width before they touch a pixel.
// The first test ties each size to the 16 or 32 pixel scene it is enlarged from; the second can
// therefore check the colours of those two alone.
struct Rgba {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // 4 bytes a pixel
  // Rows follow each other without padding: in a picture 16 wide, (2, 1) starts at byte (16 + 2) *
  // 4 = 72. The range is not checked.
  const uint8_t* At(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
};

// The icon of that size as 8-bit RGBA; width 0 when it cannot be read as such.
Rgba ReadIcon(int size) {
  Rgba image;
  const std::string path = std::string(BRAKKEL_ICON_DIR) + "/" + std::to_string(size) + "x" +
                           std::to_string(size) + "/apps/brakkel.png";
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return image;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here with a nonzero value, so this must come before
  // the reading calls. A fresh picture is returned because image may already have its size set.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return Rgba{};
  }
  png_init_io(png, file);
  png_read_info(png, info);
  // Nothing is converted: a palette, grey or 16-bit file keeps width 0 and fails the caller's size
  // check.
  if (png_get_color_type(png, info) == PNG_COLOR_TYPE_RGBA && png_get_bit_depth(png, info) == 8) {
    image.width = static_cast<int>(png_get_image_width(png, info));
    image.height = static_cast<int>(png_get_image_height(png, info));
    image.pixels.resize(static_cast<size_t>(image.width) * image.height * 4);
    std::vector<png_bytep> rows(image.height);
    for (int y = 0; y < image.height; ++y) {
      // Taken after the resize, which could move the pixels and leave these pointers dangling.
      rows[y] = image.pixels.data() + static_cast<size_t>(y) * image.width * 4;
    }
    png_read_image(png, rows.data());
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return image;
}

TEST(Icon, EverySizeIsItsSceneEnlargedByAWholeMultiple) {
  struct Case {
    int size;
    int scene;  // the size of the scene it is drawn from
  };
  // 48 comes from the 16 scene, as 32 does not divide it. For 16 and 32 the icon is its own scene,
  // and the comparison holds trivially.
  const Case cases[] = {{16, 16}, {32, 32}, {48, 16}, {64, 32}, {128, 32}, {256, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " x " + std::to_string(c.size));
    const Rgba icon = ReadIcon(c.size);
    ASSERT_EQ(icon.width, c.size) << "an 8-bit RGBA picture of its size";
    ASSERT_EQ(icon.height, c.size);
    EXPECT_EQ(icon.At(0, 0)[3], 0) << "a see-through corner";
    EXPECT_EQ(icon.At(c.size - 1, c.size - 1)[3], 0);
    EXPECT_EQ(icon.At(c.size / 2, c.size / 2)[3], 255) << "an opaque middle";
    const Rgba scene = ReadIcon(c.scene);
    ASSERT_EQ(scene.width, c.scene);
    const int k = c.size / c.scene;
    int differing = 0;
    for (int y = 0; y < c.size; ++y) {
      for (int x = 0; x < c.size; ++x) {
        // Dividing by k drops the remainder: at 48 from 16, k is 3 and columns 45 to 47 all map to
        // scene column 15. Differences are counted so that a bad icon gives one failure, not
        // thousands.
        differing += !std::equal(icon.At(x, y), icon.At(x, y) + 4, scene.At(x / k, y / k));
      }
    }
    EXPECT_EQ(differing, 0) << "pixels that are not their scene pixel, enlarged " << k << " x";
  }
}

TEST(Icon, ItsColoursAreThePlayPalettes) {
  const PaletteSource palette = ReadPaletteSource(BRAKKEL_ART_DIR "/pal.txt");
  std::set<std::vector<uint8_t>> colours;
  for (int i = 0; i < 256; ++i) {
    // Undefined entries are left out, so their contents cannot make a wrong colour pass.
    if (palette.defined[i]) colours.insert({palette.rgb[i][0], palette.rgb[i][1], palette.rgb[i][2]});
  }
  for (int size : {16, 32}) {
    const Rgba icon = ReadIcon(size);
    ASSERT_EQ(icon.width, size);
    std::set<std::vector<uint8_t>> used;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const uint8_t* p = icon.At(x, y);
        // A fully see-through pixel shows no colour, so its RGB bytes need not be in the palette.
        if (p[3] == 0) continue;
        EXPECT_EQ(p[3], 255) << "at " << x << ", " << y << ": fully opaque or see-through";
        const std::vector<uint8_t> rgb{p[0], p[1], p[2]};
        EXPECT_EQ(colours.count(rgb), 1u) << "at " << x << ", " << y << " of " << size;
        used.insert(rgb);
      }
    }
    EXPECT_GT(used.size(), 10u) << "drawn from the sprites, not a flat square";
  }
}

}  // namespace
