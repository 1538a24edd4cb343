// The DAC colour table through its ports.
#pragma once
#include <cstdint>

void SetDacColour(uint16_t index, int16_t red, int16_t green, int16_t blue);
void GetDacColour(uint16_t index, int16_t& red, int16_t& green, int16_t& blue);
void LoadDacRange(const uint8_t* buffer, uint16_t first, uint16_t last, uint16_t wait);
void ReadDacRange(uint8_t* buffer, uint16_t first, uint16_t last);
