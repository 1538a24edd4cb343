// The menu widget: a vertical list of MenuItems with a highlight that Up and Down move.
#pragma once
#include <cstdint>

// Shows items 1 to itemCount of MenuItems centred on the draw page (layout "center"; any
// other layout shows nothing and returns 0) and returns the item chosen with Enter or Space.
int16_t MenuWidget(int16_t itemCount, int16_t highlightColour, int16_t normalColour,
                   const char* layout, int16_t itemSpacing);
