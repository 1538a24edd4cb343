// The SpriteTable and the sprite loaders.
#include "assets/sprite_table.h"

#include <cstring>

#include "assets/asset_file.h"
#include "assets/background_loader.h"
#include "assets/game_files.h"
#include "video/display_modes.h"

namespace {

constexpr uint8_t BLANK = 32;

}  // namespace

void LoadSprite(int16_t slot, const char* fileName, int16_t width, int16_t height) {
  // The game loads slots 1 to 10 only; another slot would be written outside the table.
  if (slot < 1 || slot > SPRITE_SLOTS) return;
  StopOnFailure(DosOpen(fileName));
  SpriteSlot& sprite = SpriteTable[slot];
  sprite.width = width;
  sprite.height = height;
  // Only the first 240 bytes of the image can reach the slot, so no more are read.
  const int32_t size = static_cast<int32_t>(width) * height;
  const uint32_t used =
      size <= 0 ? 0 : static_cast<uint32_t>(size < SPRITE_PIXEL_BYTES ? size : SPRITE_PIXEL_BYTES);
  uint8_t buffer[SPRITE_PIXEL_BYTES] = {};
  if (used > 0) StopOnFailure(DosRead(buffer, used));
  std::memcpy(sprite.pixels, buffer, used);
  std::memset(sprite.pixels + used, BLANK, SPRITE_PIXEL_BYTES - used);
  StopOnFailure(DosClose());
}

void LoadAllSprites() {
  for (int16_t slot = 1; slot <= SPRITE_SLOTS; ++slot) {
    const SpriteFile& file = SPRITE_FILES[slot - 1];
    LoadSprite(slot, file.fileName, file.width, file.height);
  }
  SetDrawPage(BackgroundPage);
  LoadBackground(BACKGROUND_FILE);
  SetDrawPage(WorkPage);
}
