// The in-process machine (tests/support/in_process_machine.h) set up for the screen tests: the
// test font, and keys fed either at once into the keystroke buffer or at chosen logical times
// by a host that gives up when the screen waits for more keys than it was given.
#pragma once
#include <cstdint>

#include "tests/support/in_process_machine.h"

constexpr int64_t KEYS_RUN_OUT_AFTER_MS = 10000;

// Keys pressed and released at given logical milliseconds; KeysRanOut at a poll
// KEYS_RUN_OUT_AFTER_MS after the last.
class KeyScheduleHost : public TimedKeysHost {
 public:
  KeyScheduleHost() : TimedKeysHost(KEYS_RUN_OUT_AFTER_MS) {}
};

// Mode 4, draw page = work page, every game variable and the level list at their start
// values, empty keyboard, logical clock 0, noon, in a scratch folder; the font is the test
// font, in which every glyph is a solid 8 x 8 block except the blank, which is empty. The
// host has no keys planned: a screen that waits for one throws KeysRanOut.
void StartTestMachine();
// Puts the host back to the do-nothing host.
void StopTestMachine();

// Writes a palette file of 256 entries with every component of entry k equal to k, except
// entry `marked`, which is (marker, marker, marker).
void WritePaletteFile(const char* fileName, uint8_t marked, uint8_t marker);

struct DacEntry {
  int16_t red, green, blue;
};
DacEntry DacAt(uint16_t index);
