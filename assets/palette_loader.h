// Palette files into the DAC, scaled by a brightness factor.
#pragma once
#include <cstdint>

#include "assets/loader_state.h"

// 1 while a level-start or lost-ball message is on screen: the loader then writes the fixed
// message colours into entries 1 and 3.
inline constexpr int16_t& paletteDimmed = loaderState.paletteDimmed;

void LoadPalette(const char* fileName, float factor);
