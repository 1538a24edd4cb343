// MenuWidget: a vertical list of MenuItems centred on the page, the last item anchored; Up
// and Down move the highlight round, Enter or Space chooses.
#include "ui/menu_widget.h"

#include <cmath>
#include <cstring>
#include <string>

#include "machine/keyboard.h"
#include "ui/text_lines.h"
#include "video/text_drawing.h"

namespace {

constexpr char ENTER = 13;
constexpr char SPACE = 32;
constexpr char UP_SCAN_CODE = 72;
constexpr char DOWN_SCAN_CODE = 80;

void DrawItems(int16_t itemCount, int16_t selected, int16_t highlightColour,
               int16_t normalColour, int16_t itemSpacing, int16_t top) {
  for (int16_t item = 1; item <= itemCount; ++item) {
    const char* text = MenuItems[item].text;
    int first = 0;
    int end = MENU_ITEM_LENGTH;
    while (first < end && text[first] == ' ') ++first;
    while (end > first && text[end - 1] == ' ') --end;
    const auto length = static_cast<int16_t>(end - first);
    const auto y = static_cast<int16_t>(item * itemSpacing + 8 * item + top);
    const auto x = static_cast<int16_t>(std::nearbyint(160 - std::floor(length * 8 / 2.0)));
    const int16_t colour = item == selected ? highlightColour : normalColour;
    TextTransparentClipped(text + first, length, static_cast<int16_t>(x + 1),
                           static_cast<int16_t>(y + 1), SHADOW_COLOUR);
    TextTransparentClipped(text + first, length, x, y, static_cast<uint16_t>(colour) & 0xFF);
  }
}

}  // namespace

int16_t MenuWidget(int16_t itemCount, int16_t highlightColour, int16_t normalColour,
                   const char* layout, int16_t itemSpacing) {
  if (std::strcmp(layout, "center") != 0) return 0;
  int16_t selected = 1;
  // Sixteen-bit arithmetic, as the game had it; it anchors the last item at y = 132.
  const auto span = static_cast<int16_t>(static_cast<int16_t>((itemCount - 1) * itemSpacing) +
                                         static_cast<int16_t>(8 * itemCount) - 8);
  const auto top = static_cast<int16_t>(std::nearbyint(120.0 - span));
  for (;;) {
    DrawItems(itemCount, selected, highlightColour, normalColour, itemSpacing, top);
    for (;;) {
      const std::string key = TakeKey();
      if (key.size() == 1 && (key[0] == ENTER || key[0] == SPACE)) return selected;
      if (key.size() == 2 && key[0] == 0 && key[1] == DOWN_SCAN_CODE) {
        selected = selected == itemCount ? 1 : static_cast<int16_t>(selected + 1);
        break;
      }
      if (key.size() == 2 && key[0] == 0 && key[1] == UP_SCAN_CODE) {
        selected = selected == 1 ? itemCount : static_cast<int16_t>(selected - 1);
        break;
      }
      // Nothing waiting, or any other keystroke: consumed, nothing redrawn.
    }
  }
}
