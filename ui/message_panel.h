// The message panel: lines of TextLines centred on the draw page with a drop shadow.
#pragma once
#include <cstdint>

// Draws records 1 to lineCount of TextLines, each centred by its own length.
void MessagePanel(int16_t lineCount);
