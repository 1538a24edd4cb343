// The built-in level list, read in order through one read position.
#pragma once
#include <cstdint>

int16_t ReadLevelCount();
const char* ReadLevelName();
void ReadLevelGrid();
void RewindLevelData();
// The read position back to the level count (program start, tests).
void ResetLevelData();
// The read position as a saved game keeps it, and whether a number is one.
int LevelReadPosition();
bool IsLevelReadPosition(int position);
void SetLevelReadPosition(int position);
