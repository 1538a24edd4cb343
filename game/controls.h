// The keyboard during play: the last scancode byte turns the pad ring, opens the title menu
// or changes the brightness.
#pragma once
#include <cstdint>

// The scancode byte the last ReadControls acted on (0 before the first).
extern uint8_t controlsScancode;

// The per-frame routine: sets padDelta.
void ReadControls();
