// The game's program-wide state, as the program starts with it and as a saved game holds it.
#pragma once
#include <cstddef>

#include "assets/loader_state.h"
#include "game/program.h"
#include "machine/state_bytes.h"
#include "video/display_modes.h"

// Every program-wide value of the game back to its start value: the game's own part of the
// program, the loaders' record and the video library's. A run starts from here, and so does
// every test.
void ResetProgramState();

// The whole program as plain values, with no pointer in it (the start label and the fonts are
// numbers): what a save writes and what a load reads into and checks before anything of it is
// put in place. (The background loader's strip is left out: every load fills it before
// reading it.)
struct SavedProgramState {
  PlayRecord play;
  LoaderRecord loaders;
  VideoLibraryRecord video;
};

// The bytes SaveProgramState writes.
size_t SavedProgramStateBytes();
void SaveProgramState(StateWriter& out);
// Reads a saved program state into `into` and checks every field against what the game can
// hold; false when the bytes run out or a field is one the game cannot be at (the program is
// never touched). RefusedProgramField then names the first field that failed.
bool ReadSavedProgramState(StateReader& in, SavedProgramState& into);
const char* RefusedProgramField();
// Puts a saved program state, one that ReadSavedProgramState accepted, in place of the
// program's.
void RestoreProgramState(const SavedProgramState& saved);
