// The asset loaders' program-wide state as one record: the sprite table and the palette's
// message dimming. (The game's font table is the video library's, which draws with it.)
#pragma once
#include <cstdint>

#include "assets/game_files.h"

constexpr int SPRITE_PIXEL_BYTES = 240;

struct SpriteSlot {
  uint8_t pixels[SPRITE_PIXEL_BYTES];
  int16_t width;
  int16_t height;
};

struct LoaderRecord {
  // Slots 1 to 10 at SpriteTable[1] .. SpriteTable[10]; SpriteTable[0] is unused.
  SpriteSlot SpriteTable[SPRITE_SLOTS + 1]{};
  // 1 while a level-start or lost-ball message is on screen, else 0.
  int16_t paletteDimmed = 0;
};

extern LoaderRecord loaderState;
