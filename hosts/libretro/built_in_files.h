// The game's files as the core carries them, for a start without content (built from the
// game's own files by the build).
#pragma once
#include <cstddef>

#include "machine/dos_files.h"

extern const MemoryFile BUILT_IN_GAME_FILES[];
extern const size_t BUILT_IN_GAME_FILE_COUNT;
