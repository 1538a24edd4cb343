// The built-in level list, read in order through one read position.
#pragma once
#include <cstdint>

int16_t ReadLevelCount();
const char* ReadLevelName();
void ReadLevelGrid();
void RewindLevelData();
// The read position back to the level count (program start, tests).
void ResetLevelData();
