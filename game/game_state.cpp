#include "game/game_state.h"

#include "game/controls.h"
#include "game/next_random.h"

GameSettingsRecord GameSettings;
GameStateRecord GameState;
PadSegment PadRing[PAD_SEGMENTS + 1];
int16_t BlockField[FIELD_ROWS + 1][FIELD_COLUMNS + 1];
ChainEntry ColourChain[FIELD_ROWS * FIELD_COLUMNS + 1];

void ResetGameVariables() {
  GameSettings = GameSettingsRecord{};
  GameState = GameStateRecord{};
  for (PadSegment& segment : PadRing) segment = PadSegment{};
  for (auto& row : BlockField)
    for (int16_t& cell : row) cell = 0;
  for (ChainEntry& entry : ColourChain) entry = ChainEntry{0, 0};
  randomState = RANDOM_START_STATE;
  controlsScancode = 0;
}
