// One row of pixels from left to right x on the draw page, with the edge masks at its ends
// and all four planes between: the body of horizontal lines and filled rectangles.
#pragma once
#include <cstdint>

void PaintSpan(uint16_t rowOffset, uint16_t left, uint16_t right, uint8_t colour);
