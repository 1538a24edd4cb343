#include "assets/sprite_table.h"

SpriteSlot SpriteTable[SPRITE_SLOTS + 1];
uint8_t FontBuffer[1024];
