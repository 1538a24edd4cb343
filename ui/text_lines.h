// The message panel's shared table of 20 lines of 40 characters, and the menu widget's
// table of labels.
#pragma once
#include <cstdint>

// The drop shadow one pixel down and right of every menu and message text.
constexpr uint16_t SHADOW_COLOUR = 150;

constexpr int TEXT_LINE_COUNT = 20;
constexpr int TEXT_LINE_LENGTH = 40;
constexpr int MENU_ITEM_COUNT = 10;
constexpr int MENU_ITEM_LENGTH = 80;

struct TextLine {
  char text[TEXT_LINE_LENGTH];
  int16_t colour;
};

struct MenuItem {
  char text[MENU_ITEM_LENGTH];
};

// Stores at most the field's length and fills the rest with blanks.
void SetTextLine(int record, const char* text);
void SetMenuItem(int record, const char* text);

// TextLines and MenuItems are members of the program.
#include "game/program.h"
