// The game's program-wide state, as the program starts with it and as a saved game holds it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "assets/sprite_table.h"
#include "game/game_state.h"
#include "machine/state_bytes.h"
#include "ui/text_lines.h"
#include "video/display_modes.h"

// Every program-wide value of the game back to its start value: the settings, the game
// state, the pad ring, the block field and the colour chain, the random state, the level
// read position, the text lines and menu items, the sprite table and font, the palette
// dimming and the video library's state. A run starts from here, and so does every test.
void ResetProgramState();

// Every value ResetProgramState resets, as one value. Its pointers are kept as what they point
// at: the title menu's start label as its text, each font table as which table it is.
// (The background loader's strip is left out: every load fills it before reading it.)
struct SavedProgramState {
  GameSettingsRecord settings;
  GameStateRecord state;
  char startMarker[16];
  PadSegment padRing[PAD_SEGMENTS + 1];
  int16_t blockField[FIELD_ROWS + 1][FIELD_COLUMNS + 1];
  ChainEntry colourChain[FIELD_ROWS * FIELD_COLUMNS + 1];
  uint32_t randomState;
  uint8_t controlsScancode;
  int32_t levelReadPosition;
  TextLine textLines[TEXT_LINE_COUNT + 1];
  MenuItem menuItems[MENU_ITEM_COUNT + 1];
  SpriteSlot spriteTable[SPRITE_SLOTS + 1];
  uint8_t fontBuffer[1024];
  int16_t paletteDimmed;
  VideoStateRecord video;
  uint8_t lowFont;
  uint8_t highFont;
};

// The bytes SaveProgramState writes.
size_t SavedProgramStateBytes();
void SaveProgramState(StateWriter& out);
// Reads a saved program state into `into`; false when the bytes are not one (a font table or
// a start label the game does not have, a position outside a table).
bool ReadSavedProgramState(StateReader& in, SavedProgramState& into);
// Puts a saved program state in place of the program's.
void RestoreProgramState(const SavedProgramState& saved);
