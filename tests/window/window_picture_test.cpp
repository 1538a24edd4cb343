// The window's picture area and scaling: whole multiples, letterbox bars, the text picture
// stretched over the 4:3 area, and the DAC conversion.
#include "hosts/window/window_picture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct AreaCase {
  int windowWidth, windowHeight;
  PictureArea expected;
};

TEST(FitPictureArea, LargestWholeMultipleCentred) {
  const AreaCase cases[] = {
      {960, 720, {0, 0, 960, 720}},        // the default window: 3 x
      {320, 240, {0, 0, 320, 240}},        // 1 x
      {1000, 800, {20, 40, 960, 720}},     // a little larger: still 3 x, bars round it
      {1920, 1080, {320, 60, 1280, 960}},  // a wide screen: 4 x, bars left and right
      {959, 720, {159, 120, 640, 480}},    // one pixel short of 3 x falls back to 2 x
      {640, 2000, {0, 760, 640, 480}},     // tall
      {160, 240, {0, 60, 160, 120}},       // below 1 x: the largest 4:3 area that fits
      {320, 100, {93, 0, 133, 100}},
  };
  for (const AreaCase& c : cases) {
    const PictureArea area = FitPictureArea(c.windowWidth, c.windowHeight);
    SCOPED_TRACE(::testing::Message() << c.windowWidth << " x " << c.windowHeight);
    EXPECT_EQ(area.x, c.expected.x);
    EXPECT_EQ(area.y, c.expected.y);
    EXPECT_EQ(area.width, c.expected.width);
    EXPECT_EQ(area.height, c.expected.height);
  }
}

TEST(DacComponentTo8Bit, RoundsAsScreenshotsDo) {
  EXPECT_EQ(DacComponentTo8Bit(0), 0);
  EXPECT_EQ(DacComponentTo8Bit(63), 255);
  EXPECT_EQ(DacComponentTo8Bit(1), 4);     // (255 + 31) / 63
  EXPECT_EQ(DacComponentTo8Bit(32), 130);  // (8160 + 31) / 63
}

// A picture whose pixel at (x, y) is a colour index made from x and y, and a palette that
// maps index i to 1000 + i, so every window pixel names the picture pixel it shows.
Picture MakePicture(int width, int height) {
  Picture picture;
  picture.width = static_cast<uint16_t>(width);
  picture.height = static_cast<uint16_t>(height);
  picture.pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      picture.pixels[y * width + x] = static_cast<uint8_t>((x * 7 + y * 13) & 0xFF);
  }
  return picture;
}

struct Window {
  int width, height, pitch;
  std::vector<uint32_t> pixels;
  Window(int w, int h, int extraPitch = 0)
      : width(w),
        height(h),
        pitch(w + extraPitch),
        pixels(static_cast<size_t>(pitch) * h, 0xDEADu) {}
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * pitch + x]; }
};

constexpr uint32_t BLACK = 7;

struct Fixture {
  uint32_t palette[256];
  Fixture() {
    for (int i = 0; i < 256; ++i) palette[i] = 1000u + static_cast<uint32_t>(i);
  }
  uint32_t Shown(const Picture& picture, int x, int y) const {
    return palette[picture.pixels[y * picture.width + x]];
  }
};

TEST(PictureScaler, WholeMultipleShowsEachPixelAsASquareWithBarsBlack) {
  Fixture f;
  const Picture picture = MakePicture(320, 240);
  Window window(1000, 800, 24);  // 3 x at (20, 40), and a pitch wider than the window
  PictureScaler scaler;
  scaler.Draw(picture, f.palette, BLACK, window.pixels.data(), window.pitch, window.width,
              window.height);
  for (int y = 0; y < window.height; ++y) {
    for (int x = 0; x < window.width; ++x) {
      const bool inside = x >= 20 && x < 980 && y >= 40 && y < 760;
      const uint32_t expected = inside ? f.Shown(picture, (x - 20) / 3, (y - 40) / 3) : BLACK;
      ASSERT_EQ(window.At(x, y), expected) << "at " << x << ", " << y;
    }
    // Beyond the window's width the pitch's padding is not the window's to touch.
    for (int x = window.width; x < window.pitch; ++x) ASSERT_EQ(window.At(x, y), 0xDEADu);
  }
}

TEST(PictureScaler, TextPictureFillsTheSameArea) {
  Fixture f;
  const Picture text = MakePicture(640, 200);
  Window window(960, 720);
  PictureScaler scaler;
  scaler.Draw(text, f.palette, BLACK, window.pixels.data(), window.pitch, window.width,
              window.height);
  // Each window pixel shows the text pixel under its centre: 2 text columns in 3 window
  // columns, 5 text rows in 18 window rows.
  for (int y = 0; y < window.height; ++y) {
    for (int x = 0; x < window.width; ++x) {
      const int sourceX = (2 * x + 1) * 640 / 1920;
      const int sourceY = (2 * y + 1) * 200 / 1440;
      ASSERT_EQ(window.At(x, y), f.Shown(text, sourceX, sourceY)) << "at " << x << ", " << y;
    }
  }
  EXPECT_EQ(window.At(0, 0), f.Shown(text, 0, 0));
  EXPECT_EQ(window.At(959, 719), f.Shown(text, 639, 199));
}

TEST(PictureScaler, FollowsChangesOfPictureAndWindowSize) {
  Fixture f;
  PictureScaler scaler;
  const Picture play = MakePicture(320, 240);
  const Picture text = MakePicture(640, 200);
  Window big(960, 720);
  scaler.Draw(play, f.palette, BLACK, big.pixels.data(), big.pitch, big.width, big.height);
  scaler.Draw(text, f.palette, BLACK, big.pixels.data(), big.pitch, big.width, big.height);
  EXPECT_EQ(big.At(959, 719), f.Shown(text, 639, 199));
  Window small(320, 240);
  scaler.Draw(play, f.palette, BLACK, small.pixels.data(), small.pitch, small.width, small.height);
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 320; ++x) ASSERT_EQ(small.At(x, y), f.Shown(play, x, y));
  }
}

TEST(PictureScaler, BarsAreFilledOncePerBufferAndLayout) {
  Fixture f;
  const Picture play = MakePicture(320, 240);
  Window window(400, 240);  // 1 x with bars of 40 columns left and right
  PictureScaler scaler;
  auto draw = [&] {
    scaler.Draw(play, f.palette, BLACK, window.pixels.data(), window.pitch, window.width,
                window.height);
  };
  draw();
  ASSERT_EQ(window.At(0, 0), BLACK);
  ASSERT_EQ(window.At(399, 239), BLACK);
  window.pixels[0] = 1;  // a mark in the bar, and one in the picture
  window.pixels[40] = 2;
  draw();
  EXPECT_EQ(window.At(0, 0), 1u);  // the bar was left alone
  EXPECT_EQ(window.At(40, 0), f.Shown(play, 0, 0));
  scaler.BufferReplaced();
  draw();
  EXPECT_EQ(window.At(0, 0), BLACK);
  window.pixels[0] = 1;
  const Picture text = MakePicture(640, 200);  // a new layout fills the bars again
  scaler.Draw(text, f.palette, BLACK, window.pixels.data(), window.pitch, window.width,
              window.height);
  EXPECT_EQ(window.At(0, 0), BLACK);
}

TEST(PictureScaler, NoPictureYetIsAllBlack) {
  Fixture f;
  const Picture none;
  Window window(640, 480);
  PictureScaler scaler;
  scaler.Draw(none, f.palette, BLACK, window.pixels.data(), window.pitch, window.width,
              window.height);
  for (uint32_t pixel : window.pixels) ASSERT_EQ(pixel, BLACK);
}

}  // namespace
