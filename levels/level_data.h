// The level list, read in order through one read position: the built-in five, or a player's
// level set in their place.
#pragma once
#include <cstdint>

struct LevelSet;

int16_t ReadLevelCount();
const char* ReadLevelName();
void ReadLevelGrid();
void RewindLevelData();
// Moves the read position to the name of level 1 to the count, for a game that starts there.
void MoveToLevel(int16_t level);
// The read position is the program's levelReadPosition (0, the level count, at the start).
// Whether a saved read position is one the game can be at between frames: at the count, at a
// level's name or at the end of the list.
bool IsLevelReadPosition(int32_t position);
// The number of items in the list in play (the read position after the last level).
int32_t LevelItemCount();
int16_t BuiltInLevelCount();
// The number of levels in play: the set's or the built-in five.
int16_t LevelCountInPlay();

// The levels the game plays: the built-in five unless a set is given (before the program
// starts; the program state's checks follow the set in play). The set is copied.
void PlayLevelSet(const LevelSet& set);
void PlayBuiltInLevels();
const LevelSet* LevelSetInPlay();
// The levels in play, built-in or a set's, as a set (the read position stays where it is).
LevelSet LevelsInPlay();  // null with the built-in levels
