/*
 * Starts and stops the in-process machine for play tests, steps the random generator backwards,
 * and lays out the block field.
 */
#include "tests/game/play_fixture.h"

#include "game/game_state.h"

void StartPlayMachine(KeyEventsHost* host) {
  StartInProcessMachine(host);
  UseTestSprites();
}

void StopPlayMachine() { StopInProcessMachine(); }

uint32_t StateBeforeRandom(uint32_t value) {
  constexpr uint32_t mask = (1u << 24) - 1;
  // The multiplier is odd, so it has an inverse modulo 2^24 (Newton's iteration).
  const uint64_t a = 16598013;
  uint64_t inverse = a;
  // Each pass doubles the correct low bits. An odd number is its own inverse modulo 8, so 3 bits
  // become 6, 12 and then 24 by the third pass.
  for (int i = 0; i < 5; ++i) inverse = inverse * (2 - a * inverse) & mask;
  return static_cast<uint32_t>(((value - 12820163ull) & mask) * inverse & mask);
}

void SetField(std::initializer_list<PlacedBlock> blocks) {
  for (auto& row : BlockField)
    for (int16_t& cell : row) cell = 0;
  for (const PlacedBlock& block : blocks)
    BlockField[block.row][block.column] = static_cast<int16_t>(block.value);
}
