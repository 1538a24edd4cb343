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
// The number of items in the list (the read position after the last level) and of levels.
int32_t LevelItemCount();
int16_t BuiltInLevelCount();
