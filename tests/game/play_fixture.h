// The in-process machine (tests/support/in_process_machine.h) set up for the play-field tests:
// the test sprites of known colours and a host that presses keys at chosen logical times.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "tests/support/in_process_machine.h"

using KeyEventsHost = TimedKeysHost;

// Fresh machine and game state with the test sprites; the given host (or none) runs it.
void StartPlayMachine(KeyEventsHost* host = nullptr);
void StopPlayMachine();

// The state that makes the next NextRandom return value / 2^24.
uint32_t StateBeforeRandom(uint32_t value);
// Fills the field with nothing but the given blocks.
struct PlacedBlock {
  int row, column, value;
};
void SetField(std::initializer_list<PlacedBlock> blocks);
