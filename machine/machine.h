// The PC the game runs on, as one value: each block's state in a plain struct, all of them
// switched on together at the start of a run.
#pragma once
#include <cstdint>

#include "machine/dos_files.h"
#include "machine/keyboard_state.h"
#include "machine/logical_clock.h"
#include "machine/time_of_day.h"
#include "machine/vga.h"
#include "machine/video_bios.h"

struct Machine {
  Vga vga;
  VideoBios videoBios;
  LogicalClock clock;
  KeyboardState keyboard;
  TimeOfDay timeOfDay;
  DosFiles files;
};

// The machine of this program.
extern Machine machine;
// Its adapter, by the name the video library's code uses.
inline constexpr Vga& vga = machine.vga;

// Switches the machine on for a new run: a file left open is closed, every block is at its
// power-on state, the video BIOS has set the text mode DOS leaves a program in (80 x 25,
// cleared), the logical clock is at 0 and the time of day starts at startHundredths since
// midnight (taken modulo a day).
void ResetMachine(int64_t startHundredths = NOON_HUNDREDTHS);
