// The ten sprite slots and the loader of the sprite files.
#pragma once
#include <cstdint>

#include "assets/game_files.h"
#include "assets/loader_state.h"

// Slots 1 to 10 at SpriteTable[1] .. SpriteTable[10]; SpriteTable[0] is unused.
inline constexpr auto& SpriteTable = loaderState.SpriteTable;

// A slot outside 1 to 10 is refused: no file is opened or created and nothing is written.
void LoadSprite(int16_t slot, const char* fileName, int16_t width, int16_t height);
void LoadAllSprites();
