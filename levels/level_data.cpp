// The level list: the level count, then each level's name and its 17 x 14 cells, read
// strictly in order through one read position; the built-in five, or a player's set in their
// place, read the same way item by item.
#include "levels/level_data.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <optional>

#include "game/game_state.h"
#include "levels/level_set.h"

namespace {

// A level as it is written in the source. A cell of 0 is empty, and 1 to 4 are the kinds of block.
struct BuiltInLevel {
  const char* name;
  int16_t cells[FIELD_ROWS][FIELD_COLUMNS];
};

// The order here is the order of play. LEVEL_COUNT and the sizes below follow from this table, so
// a level added here needs no other number changed in this list.
constexpr BuiltInLevel Levels[] = {
    {"The Mine Field",
     {{0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0},
      {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1},
      {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0},
      {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2},
      {0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0},
      {2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2},
      {0, 2, 0, 2, 0, 2, 0, 0, 2, 0, 2, 0, 2, 0}}},
    {"Tsunami",
     {{0, 4, 4, 0, 4, 4, 0, 0, 1, 1, 0, 1, 1, 0},
      {4, 0, 0, 4, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1},
      {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
      {0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0},
      {0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0},
      {0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0},
      {0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0},
      {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
      {0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0},
      {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2},
      {0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0},
      {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0},
      {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0},
      {0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0},
      {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2},
      {3, 0, 0, 3, 0, 0, 0, 0, 0, 0, 2, 0, 0, 2},
      {0, 3, 3, 0, 3, 3, 0, 0, 2, 2, 0, 2, 2, 0}}},
    {"Two Sides To Every Story",
     {{0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0},
      {0, 0, 1, 1, 0, 0, 3, 3, 0, 0, 1, 1, 0, 0},
      {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0},
      {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1},
      {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0},
      {3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4},
      {0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2},
      {2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2},
      {0, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 0},
      {0, 0, 2, 2, 0, 0, 4, 4, 0, 0, 2, 2, 0, 0},
      {0, 0, 0, 2, 2, 0, 0, 0, 0, 2, 2, 0, 0, 0}}},
    {"BaseBrakkel",
     {{0, 0, 0, 0, 0, 0, 3, 3, 0, 0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0, 0, 3, 3, 0, 0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0},
      {4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2},
      {0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0}}},
    {"The Last Fronteer",
     {{0, 0, 0, 3, 0, 2, 0, 0, 2, 0, 3, 0, 0, 0},
      {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0},
      {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4},
      {0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0},
      {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2},
      {0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0},
      {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0},
      {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0},
      {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2},
      {0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0},
      {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0},
      {0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0},
      {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0},
      {0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0},
      {0, 0, 2, 0, 0, 1, 0, 0, 1, 0, 0, 2, 0, 0},
      {0, 1, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 1, 0},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}},
};

constexpr int16_t LEVEL_COUNT = sizeof(Levels) / sizeof(Levels[0]);
// 17 * 14 = 238 cells, so with its name a level takes 239 items.
constexpr int CELLS_PER_LEVEL = FIELD_ROWS * FIELD_COLUMNS;
// The count, then the levels: 1 + 5 * 239 = 1196 items.
constexpr int ITEM_COUNT = 1 + LEVEL_COUNT * (1 + CELLS_PER_LEVEL);

// One item of the list: a text (name not null) or an integer.
struct LevelItem {
  // Null marks an integer item, whose number is in value; for a text item value is 0 and means
  // nothing.
  const char* name;
  int16_t value;
};

// The list as the game reads it, laid out from the layouts above when the program is built.
constexpr std::array<LevelItem, ITEM_COUNT> BuildLevelData() {
  std::array<LevelItem, ITEM_COUNT> items{};
  int next = 0;
  // The order of the items must match the order of the reads: the count, then for each level its
  // name and its cells row by row. SetItem computes the same order for a player's set.
  items[next++] = {nullptr, LEVEL_COUNT};
  for (const BuiltInLevel& level : Levels) {
    items[next++] = {level.name, 0};
    for (const auto& row : level.cells)
      for (int16_t cell : row) items[next++] = {nullptr, cell};
  }
  return items;
}

// Since this is evaluated at compile time, writing more items than ITEM_COUNT would stop the
// build.
constexpr std::array<LevelItem, ITEM_COUNT> LevelData = BuildLevelData();

// The first level's name: where a rewind puts the read position.
constexpr int FIRST_LEVEL_ITEM = 1;

// Another name for the field in the program's state, not a copy: reading an item changes that
// state, and a position restored there takes effect at the next read.
constexpr int32_t& readPosition = program.play.levelReadPosition;

// The set in play in place of the built-in levels (none: the built-in five).
std::optional<LevelSet> setInPlay;

// The set's list item at a position, laid out as the built-in list is.
LevelItem SetItem(const LevelSet& set, int32_t position) {
  // With 239 items to a level, position 255 gives (255 - 1) / 239 = 1, the second level, and
  // remainder 15. That is cell 14, so row 1, column 0.
  if (position == 0) return {nullptr, static_cast<int16_t>(set.levels.size())};
  const int32_t level = (position - FIRST_LEVEL_ITEM) / (1 + CELLS_PER_LEVEL);
  const int32_t offset = (position - FIRST_LEVEL_ITEM) % (1 + CELLS_PER_LEVEL);
  const LevelLayout& layout = set.levels[level];
  // The pointer leads into the set's own string, so the set has to stay in place while the name is
  // in use.
  if (offset == 0) return {layout.name.c_str(), 0};
  const int32_t cell = offset - 1;
  return {nullptr, layout.cells[cell / FIELD_COLUMNS][cell % FIELD_COLUMNS]};
}

// One more than the last valid position, for the list in play: a set of two levels has 1 + 2 * 239
// = 479 items.
int32_t ItemCount() {
  if (!setInPlay) return ITEM_COUNT;
  return 1 + static_cast<int32_t>(setInPlay->levels.size()) * (1 + CELLS_PER_LEVEL);
}

LevelItem NextItem() {
  // The level start ends the program before a level past the count is read.
  assert(readPosition >= 0 && readPosition < ItemCount());
  // The position moves on before the item is fetched, so each call consumes one item, whichever
  // list it comes from.
  const int32_t position = readPosition++;
  if (setInPlay) return SetItem(*setInPlay, position);
  return LevelData[position];
}

// Meeting a name here means that the reads and the list are out of step, which the assertion
// catches.
int16_t NextInteger() {
  const LevelItem item = NextItem();
  assert(item.name == nullptr);
  return item.value;
}

}  // namespace

// Gives the count only while the read position is 0, as at the program's start; afterwards the
// position is at the first level's name.
int16_t ReadLevelCount() { return NextInteger(); }

// Must be called at the start of a level, and leaves the position at its first cell. A name from a
// player's set belongs to that set and is not to be kept after PlayLevelSet or PlayBuiltInLevels.
const char* ReadLevelName() {
  const LevelItem item = NextItem();
  assert(item.name != nullptr);
  return item.name;
}

// Has to follow ReadLevelName, as in StartNextLevel. It takes 238 integers and leaves the position
// at the next level's name or at the end of the list. BlockField is filled from index 1 in both
// directions, while the lists count from 0.
void ReadLevelGrid() {
  for (int row = 1; row <= FIELD_ROWS; ++row)
    for (int column = 1; column <= FIELD_COLUMNS; ++column)
      BlockField[row][column] = NextInteger();
}

// Only the read position goes back. LoseBall also sets levelNumber to 0, so that the next
// StartNextLevel shows number 1 with the first name.
void RewindLevelData() { readPosition = FIRST_LEVEL_ITEM; }

// Level 3 starts at 1 + 2 * 239 = 479. The level number in GameState is not touched:
// StartNextLevel adds one to it before reading the name, so it has to stand at level - 1 for the
// two to agree.
void MoveToLevel(int16_t level) {
  assert(level >= 1 && level <= LevelCountInPlay());
  readPosition = FIRST_LEVEL_ITEM + (level - 1) * (1 + CELLS_PER_LEVEL);
}

bool IsLevelReadPosition(int32_t position) {
  // Between levels the next item is a level's name (or, after the last level, the end); the
  // program's start reads the count at 0. Anywhere else the next read would be of the wrong
  // kind.
  if (position == 0) return true;
  // For the built-in levels this accepts 1, 240, 479, 718, 957 and 1196, the last being the end of
  // the list. Position 0 needs its own test above because (0 - 1) % 239 is -1.
  return position >= FIRST_LEVEL_ITEM && position <= ItemCount() &&
         (position - FIRST_LEVEL_ITEM) % (1 + CELLS_PER_LEVEL) == 0;
}

int32_t LevelItemCount() { return ItemCount(); }

int16_t BuiltInLevelCount() { return LEVEL_COUNT; }

// Taken from the list itself and not through ReadLevelCount, so the read position stays where it
// is.
int16_t LevelCountInPlay() {
  return setInPlay ? static_cast<int16_t>(setInPlay->levels.size()) : LEVEL_COUNT;
}

// The read position is not moved, and it may not fit the new set's length; IsLevelReadPosition
// judges it by the set now in play.
void PlayLevelSet(const LevelSet& set) {
  assert(!set.levels.empty() && set.levels.size() <= MAX_LEVELS_IN_SET);
  setInPlay = set;
}

void PlayBuiltInLevels() { setInPlay.reset(); }

// Points at the set held here, not at a copy, so it is valid only until the set in play is
// changed.
const LevelSet* LevelSetInPlay() { return setInPlay ? &*setInPlay : nullptr; }

LevelSet LevelsInPlay() {
  if (setInPlay) return *setInPlay;
  LevelSet set;
  for (const BuiltInLevel& level : Levels) {
    LevelLayout layout;
    layout.name = level.name;
    // The cells are copied as one run of 238, which relies on both arrays keeping 17 rows of 14
    // one after another.
    std::copy(&level.cells[0][0], &level.cells[0][0] + CELLS_PER_LEVEL, &layout.cells[0][0]);
    set.levels.push_back(layout);
  }
  return set;
}
