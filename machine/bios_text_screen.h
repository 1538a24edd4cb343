// Where the BIOS keeps the 80 x 25 text screen in the model's memory: cell i (row-major) has
// its character code in plane 0 and its attribute in plane 1, both at offset 2 x i, as the
// odd/even layout of a real card stores them.
#pragma once
#include <cstdint>

constexpr int TEXT_COLUMNS = 80;
constexpr int TEXT_ROWS = 25;
constexpr uint8_t TEXT_ATTRIBUTE_NORMAL = 0x07;  // light grey on black
constexpr uint8_t TEXT_BLANK = ' ';

constexpr uint16_t TextCellOffset(int cell) { return static_cast<uint16_t>(2 * cell); }
