// The window's colours in the window surface's own format: for every 32-bit format of 8-bit
// components the scaler writes itself, each DAC entry as SDL_MapRGB would have it (alpha
// opaque where there is one); any other format goes through the 32-bit copy.
#include <gtest/gtest.h>

#include <SDL.h>

#include "hosts/common/picture_colours.h"
#include "hosts/window/window_picture.h"

namespace {

TEST(LayoutOfFormat, EveryEntryAsSdlMapsItInEachFormatTheScalerWrites) {
  uint8_t dac[256][3];
  for (int i = 0; i < 256; ++i) {
    dac[i][0] = static_cast<uint8_t>(i % 64);
    dac[i][1] = static_cast<uint8_t>(63 - i % 64);
    dac[i][2] = static_cast<uint8_t>(i / 4);
  }
  for (const Uint32 name : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_BGR888,
                            SDL_PIXELFORMAT_RGBX8888, SDL_PIXELFORMAT_BGRX8888,
                            SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888,
                            SDL_PIXELFORMAT_RGBA8888, SDL_PIXELFORMAT_BGRA8888}) {
    SCOPED_TRACE(SDL_GetPixelFormatName(name));
    SDL_PixelFormat* format = SDL_AllocFormat(name);
    ASSERT_NE(format, nullptr) << SDL_GetError();
    EXPECT_TRUE(ScalerWritesFormat(*format));
    uint32_t colours[256];
    DacColours(dac, LayoutOfFormat(*format), colours);
    for (int i = 0; i < 256; ++i) {
      const uint32_t mapped = SDL_MapRGB(format, DacComponentTo8Bit(dac[i][0]),
                                         DacComponentTo8Bit(dac[i][1]),
                                         DacComponentTo8Bit(dac[i][2]));
      ASSERT_EQ(colours[i], mapped) << "entry " << i;
    }
    SDL_FreeFormat(format);
  }
}

TEST(ScalerWritesFormat, NotFormatsOfOtherDepthsOrComponents) {
  for (const Uint32 name : {SDL_PIXELFORMAT_RGB565, SDL_PIXELFORMAT_RGB24,
                            SDL_PIXELFORMAT_ARGB2101010, SDL_PIXELFORMAT_INDEX8}) {
    SCOPED_TRACE(SDL_GetPixelFormatName(name));
    SDL_PixelFormat* format = SDL_AllocFormat(name);
    ASSERT_NE(format, nullptr) << SDL_GetError();
    EXPECT_FALSE(ScalerWritesFormat(*format));
    SDL_FreeFormat(format);
  }
}

}  // namespace
