/*
 * Turns a picture of palette indices into window pixels, centred in a 4:3 area with black around
 * it. Draw compares the sizes it is given with those of the last layout and calls Rebuild when one
 * differs; Rebuild takes the area from FitPictureArea and works out which picture row and column
 * each area pixel shows. barsDrawn_ carries over between frames, so a caller with a new buffer
 * must call BufferReplaced before Draw.
 */
#include "hosts/window/window_picture.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "hosts/common/picture_colours.h"

// A 1000 x 700 window gives min(3, 2) = 2, so 640 x 480 at (180, 110). A 300 x 200 window gives 0
// and is limited by its height: 200 rows, 200 * 320 / 240 = 266 columns, at (17, 0).
PictureArea FitPictureArea(int windowWidth, int windowHeight) {
  PictureArea area;
  const int multiple = std::min(windowWidth / PLAY_WIDTH, windowHeight / PLAY_HEIGHT);
  if (multiple >= 1) {
    area.width = multiple * PLAY_WIDTH;
    area.height = multiple * PLAY_HEIGHT;
  } else if (windowWidth * PLAY_HEIGHT <= windowHeight * PLAY_WIDTH) {
    area.width = std::max(windowWidth, 0);
    area.height = area.width * PLAY_HEIGHT / PLAY_WIDTH;
  } else {
    area.height = std::max(windowHeight, 0);
    area.width = area.height * PLAY_WIDTH / PLAY_HEIGHT;
  }
  area.x = (windowWidth - area.width) / 2;
  area.y = (windowHeight - area.height) / 2;
  return area;
}

bool ScalerWritesFormat(const SDL_PixelFormat& format) {
  return format.BytesPerPixel == 4 && format.Rloss == 0 && format.Gloss == 0 &&
         format.Bloss == 0;
}

PixelLayout LayoutOfFormat(const SDL_PixelFormat& format) {
  return {format.Rshift, format.Gshift, format.Bshift, format.Amask};
}

void PictureScaler::Rebuild(int pictureWidth, int pictureHeight, int windowWidth,
                            int windowHeight) {
  pictureWidth_ = pictureWidth;
  pictureHeight_ = pictureHeight;
  windowWidth_ = windowWidth;
  windowHeight_ = windowHeight;
  area_ = FitPictureArea(windowWidth, windowHeight);
  // The bars lie elsewhere in the new layout, so old picture pixels there must be painted over.
  barsDrawn_ = false;
  // Pixel centres: area pixel i shows picture pixel floor((i + 1/2) * size / areaSize), which
  // for a whole multiple is plain i / multiple.
  sourceColumn_.resize(static_cast<size_t>(area_.width));
  for (int i = 0; i < area_.width; ++i) {
    sourceColumn_[i] =
        static_cast<uint32_t>((2 * int64_t{i} + 1) * pictureWidth / (2 * area_.width));
  }
  rowColours_.resize(static_cast<size_t>(pictureWidth));
  sourceRow_.resize(static_cast<size_t>(area_.height));
  for (int i = 0; i < area_.height; ++i) {
    sourceRow_[i] =
        static_cast<uint32_t>((2 * int64_t{i} + 1) * pictureHeight / (2 * area_.height));
  }
}

void PictureScaler::Draw(const Picture& picture, const uint32_t (&palette)[256], uint32_t black,
                         uint32_t* pixels, int pitchPixels, int windowWidth, int windowHeight) {
  if (picture.width != pictureWidth_ || picture.height != pictureHeight_ ||
      windowWidth != windowWidth_ || windowHeight != windowHeight_) {
    Rebuild(picture.width, picture.height, windowWidth, windowHeight);
  }
  const bool empty = picture.width == 0 || picture.height == 0;
  const bool drawBars = !barsDrawn_ || empty;
  // An empty picture blackens the whole window, its area included, and leaves the bars marked as
  // not drawn.
  barsDrawn_ = !empty;
  for (int y = 0; y < windowHeight; ++y) {
    uint32_t* row = pixels + static_cast<ptrdiff_t>(y) * pitchPixels;
    const int areaRow = y - area_.y;
    if (areaRow < 0 || areaRow >= area_.height || empty) {
      if (drawBars) std::fill(row, row + windowWidth, black);
      continue;
    }
    if (drawBars) {
      std::fill(row, row + area_.x, black);
      std::fill(row + area_.x + area_.width, row + windowWidth, black);
    }
    uint32_t* out = row + area_.x;
    // Rows that show the same picture row as the one above are copies of it.
    if (areaRow > 0 && sourceRow_[areaRow] == sourceRow_[areaRow - 1]) {
      // The row above in the buffer was finished earlier in this same call, so it can be copied
      // without another palette lookup.
      std::memcpy(out, out - pitchPixels, static_cast<size_t>(area_.width) * sizeof(uint32_t));
      continue;
    }
    const uint8_t* source =
        picture.pixels.data() + static_cast<size_t>(sourceRow_[areaRow]) * picture.width;
    // At equal widths each column shows itself, so the colours go straight into the window without
    // rowColours_.
    if (area_.width == picture.width) {
      IndicesToPixels(source, static_cast<size_t>(picture.width), palette, out);
      continue;
    }
    // The row's colours once, then each column of the area takes its own.
    IndicesToPixels(source, static_cast<size_t>(picture.width), palette, rowColours_.data());
    const uint32_t* column = sourceColumn_.data();
    for (int x = 0; x < area_.width; ++x) out[x] = rowColours_[column[x]];
  }
}
