// The window's picture: where the 4:3 area sits in a window, and the displayed picture turned
// through the DAC into 32-bit pixels, scaled by nearest neighbour to fill that area.
#pragma once
#include <cstdint>
#include <vector>

#include "hosts/common/picture_colours.h"
#include "machine/picture.h"

struct SDL_PixelFormat;

constexpr int PLAY_WIDTH = 320;
constexpr int PLAY_HEIGHT = 240;

struct PictureArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The largest whole multiple of 320 x 240 that fits the window, centred; a window smaller
// than 320 x 240 gets the largest 4:3 area that fits.
PictureArea FitPictureArea(int windowWidth, int windowHeight);

// Whether the scaler writes a window surface of this format itself: 32-bit pixels of 8-bit
// components. Any other goes through a copy in one.
bool ScalerWritesFormat(const SDL_PixelFormat& format);
// Where such a format keeps each component, as SDL_MapRGB puts them (alpha opaque).
PixelLayout LayoutOfFormat(const SDL_PixelFormat& format);

// Draws pictures into a 32-bit pixel buffer of a given window size. The scaling maps are
// rebuilt only when the picture size or the window size changes, so a frame allocates nothing.
class PictureScaler {
 public:
  // palette: the DAC's 256 colours already in the buffer's pixel format; black: the bars
  // outside the picture, in that format. The bars are filled only when the layout changes or
  // the buffer is new: nobody else writes into them.
  void Draw(const Picture& picture, const uint32_t (&palette)[256], uint32_t black,
            uint32_t* pixels, int pitchPixels, int windowWidth, int windowHeight);
  // The next Draw goes into a buffer whose contents are unknown (a new window surface).
  void BufferReplaced() { barsDrawn_ = false; }

 private:
  void Rebuild(int pictureWidth, int pictureHeight, int windowWidth, int windowHeight);

  int pictureWidth_ = -1;
  int pictureHeight_ = -1;
  int windowWidth_ = -1;
  int windowHeight_ = -1;
  PictureArea area_;
  bool barsDrawn_ = false;
  std::vector<uint32_t> sourceColumn_;  // for each column of the area, its picture column
  std::vector<uint32_t> sourceRow_;     // for each row of the area, its picture row
  std::vector<uint32_t> rowColours_;    // a picture row's colours, before they are scaled
};
