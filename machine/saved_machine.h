// The machine in a saved state: every block's state as plain bytes. The one pointer in it, the
// held key whose repeats the keyboard makes, is saved as the key's id; the files are not
// saved, since a state is only taken between file reads.
#pragma once
#include <cstddef>

#include "machine/machine.h"
#include "machine/state_bytes.h"

// The bytes SaveMachine writes.
size_t SavedMachineBytes();
// Writes the machine; refused (false, with the reason) while a file is open.
bool SaveMachine(StateWriter& out, const char** refusal);
// Reads a saved machine into `into` (with no file open); false when the bytes are not one.
bool ReadSavedMachine(StateReader& in, Machine& into);

// The keyboard alone, the same way.
size_t SavedKeyboardBytes();
void SaveKeyboard(StateWriter& out, const KeyboardState& keyboard);
bool ReadSavedKeyboard(StateReader& in, KeyboardState& into);
