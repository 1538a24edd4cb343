// The machine in a saved state: every block's state as plain bytes. The one pointer in it, the
// held key whose repeats the keyboard makes, is saved as the key's id; the files are not
// saved, since a state is only taken between file reads.
#pragma once
#include <cstddef>
#include <cstdint>

#include "machine/machine.h"
#include "machine/state_bytes.h"

// The bytes SaveMachine writes.
size_t SavedMachineBytes();
// Writes the machine; refused (false, with the reason) while a file is open.
bool SaveMachine(StateWriter& out, const char** refusal);
// Reads a saved machine into `into` (with no file open) and checks it whole: every value the
// machine's code takes as an index, a count, a shift or a loop bound, every bool's byte, and
// the clock within the longest run. False, with what failed in `failure`, when the bytes are
// not a machine any run leaves.
bool ReadSavedMachine(StateReader& in, Machine& into, const char** failure);

// The keyboard alone, the same way.
size_t SavedKeyboardBytes();
void SaveKeyboard(StateWriter& out, const KeyboardState& keyboard);
// Its times are checked against the clock `now` of the machine it was saved with.
bool ReadSavedKeyboard(StateReader& in, KeyboardState& into, int64_t now, const char** failure);
