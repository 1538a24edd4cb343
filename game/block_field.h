// The block field: the ball against the blocks, the colour-chain rule, the drawing of the
// blocks and the start of the next level once the field is found empty.
#pragma once
#include <cstdint>

// Top-left corner of the block image of a cell.
int16_t BlockCellX(int column);
int16_t BlockCellY(int row);

// The per-frame routine.
void UpdateBlockField();
