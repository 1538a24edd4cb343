// Map Mask values for the partly covered bytes at the ends of a span, by x mod 4.
#pragma once
#include <cstdint>

// The planes from x's plane to plane 3: the right part of the byte that holds x.
constexpr uint8_t LeftEdgeMasks[4] = {0x0F, 0x0E, 0x0C, 0x08};
// The planes from plane 0 to x's plane.
constexpr uint8_t RightEdgeMasks[4] = {0x01, 0x03, 0x07, 0x0F};
