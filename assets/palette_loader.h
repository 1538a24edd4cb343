// Palette files into the DAC, scaled by a brightness factor.
#pragma once

void LoadPalette(const char* fileName, float factor);
