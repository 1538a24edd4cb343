// The game's program-wide state as one value, `program`, beside the machine: every variable
// the game keeps from frame to frame, reset together and saved together.
//
// Each library keeps what it owns in a record of its own layer: the video library its
// VideoState and the game's font table (videoLibrary), the loaders the sprite table and the
// palette dimming (loaderState). A library needs nothing above it, so those records cannot be
// members of a value declared up here; `program` holds the game's own part (game/, levels/,
// ui/) and reaches the two lower records by reference. The saved form (SavedProgramState)
// holds all three by value, and one list of their fields gives save, load and the checks.
#pragma once
#include <cstdint>

#include "assets/loader_state.h"
#include "game/game_state.h"
#include "game/next_random.h"
#include "ui/text_lines.h"
#include "video/display_modes.h"

// What game/, levels/ and ui/ keep, by the names the game's code uses.
struct PlayRecord {
  GameSettingsRecord GameSettings;
  GameStateRecord GameState;
  // Segments 1 to 10 at PadRing[1] .. PadRing[10]; PadRing[0] is unused.
  PadSegment PadRing[PAD_SEGMENTS + 1]{};
  // Rows 1 to 17, columns 1 to 14; row 0 and column 0 are unused.
  int16_t BlockField[FIELD_ROWS + 1][FIELD_COLUMNS + 1]{};
  // Entries 1 to chainLength; entry 0 is unused.
  ChainEntry ColourChain[FIELD_ROWS * FIELD_COLUMNS + 1]{};
  // Below 2^24; kept across levels and games.
  uint32_t randomState = RANDOM_START_STATE;
  // The scancode byte the last ReadControls acted on (0 before the first).
  uint8_t controlsScancode = 0;
  // The next item of the level list to be read.
  int32_t levelReadPosition = 0;
  // Records 1 to 20 at TextLines[1] .. TextLines[20]; index 0 is unused.
  TextLine TextLines[TEXT_LINE_COUNT + 1]{};
  // Records 1 to 10 at MenuItems[1] .. MenuItems[10]; index 0 is unused.
  MenuItem MenuItems[MENU_ITEM_COUNT + 1]{};
  // Frames played since the program started, traced or not.
  int64_t traceFrame = 0;
};

struct Program {
  PlayRecord play;
  LoaderRecord& loaders;
  VideoLibraryRecord& video;
};

// The program of this run.
extern Program program;

// Its variables, by the names the game's code uses.
inline constexpr GameSettingsRecord& GameSettings = program.play.GameSettings;
inline constexpr GameStateRecord& GameState = program.play.GameState;
inline constexpr auto& PadRing = program.play.PadRing;
inline constexpr auto& BlockField = program.play.BlockField;
inline constexpr auto& ColourChain = program.play.ColourChain;
inline constexpr uint32_t& randomState = program.play.randomState;
inline constexpr uint8_t& controlsScancode = program.play.controlsScancode;
inline constexpr auto& TextLines = program.play.TextLines;
inline constexpr auto& MenuItems = program.play.MenuItems;
