// Level sets: players' own levels in a plain text file (".brakkel"), read whole and checked
// before anything of it is used, and written back in the same form.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/game_state.h"

// Levels are numbered in two digits on the level-start screen.
constexpr int MAX_LEVELS_IN_SET = 99;
constexpr size_t MAX_LEVEL_SET_BYTES = 65536;
// The level-start screen draws 'NAME' whole from x = 0 at 9 pixels a character: 39 fit.
constexpr size_t MAX_LEVEL_NAME_LENGTH = 37;

// One level: its name (printable ASCII, no blanks round it) and its cells, 0 empty or 1 to 4.
struct LevelLayout {
  std::string name;
  int16_t cells[FIELD_ROWS][FIELD_COLUMNS]{};
  friend bool operator==(const LevelLayout&, const LevelLayout&) = default;
};

struct LevelSet {
  std::vector<LevelLayout> levels;
  friend bool operator==(const LevelSet&, const LevelSet&) = default;
};

// Where and why a text is not a set; line 0 is the whole file.
struct LevelSetProblem {
  int64_t line = 0;
  std::string message;
};

// True when the text's first line is a set's (so a host can tell a set from a game file).
bool StartsAsLevelSet(std::string_view text);
// Parses a whole set; false with the first fault (and set untouched) when refused.
bool ParseLevelSet(std::string_view text, LevelSet& set, LevelSetProblem& problem);
// The set as text in the format above; ParseLevelSet gives back the same set.
std::string LevelSetText(const LevelSet& set);
