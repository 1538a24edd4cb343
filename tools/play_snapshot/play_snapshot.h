// The play state a frame changes, taken and put back: the benchmarks play the same frame
// again and again on it, and the level player tries its moves ahead with the game's own frame.
#pragma once
#include <cstdint>

#include "game/game_state.h"
#include "game/pad_ring.h"
#include "levels/level_data.h"

// Everything a frame changes in the play state.
struct PlaySnapshot {
  GameStateRecord state;
  PadSegment pad[PAD_SEGMENTS + 1];
  int16_t field[FIELD_ROWS + 1][FIELD_COLUMNS + 1];
  uint32_t random;

  void Take();
  void Restore() const;
};
