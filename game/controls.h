// The keyboard during play: the last scancode byte turns the pad ring, opens the title menu
// or changes the brightness.
#pragma once
#include <cstdint>

// The per-frame routine: sets padDelta.
void ReadControls();

// controlsScancode, the scancode byte the last ReadControls acted on, is a member of the
// program.
#include "game/program.h"
