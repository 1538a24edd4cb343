/*
 * Copies the play state between the program's globals and a snapshot; Take must come before
 * Restore, which may then be repeated.
 */
#include "tools/play_snapshot/play_snapshot.h"

#include <cstring>

#include "game/next_random.h"
#include "game/program_state.h"

void PlaySnapshot::Take() {
  state = GameState;
  std::memcpy(pad, PadRing, sizeof pad);
  std::memcpy(field, BlockField, sizeof field);
  random = randomState;
}

void PlaySnapshot::Restore() const {
  GameState = state;
  std::memcpy(PadRing, pad, sizeof pad);
  std::memcpy(BlockField, field, sizeof field);
  randomState = random;
}
