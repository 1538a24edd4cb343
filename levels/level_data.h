// The built-in level list, read in order through one read position.
#pragma once
#include <cstdint>

int16_t ReadLevelCount();
const char* ReadLevelName();
void ReadLevelGrid();
void RewindLevelData();
// The read position is the program's levelReadPosition (0, the level count, at the start).
// Whether a saved read position is one the game can be at between frames: at the count, at a
// level's name or at the end of the list.
bool IsLevelReadPosition(int32_t position);
// The number of items in the list, the position of level k's name (k from 1; k = count + 1
// is the end), and the number of levels.
int32_t LevelItemCount();
int32_t LevelNamePosition(int16_t level);
int16_t BuiltInLevelCount();
