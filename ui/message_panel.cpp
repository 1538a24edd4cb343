// MessagePanel: records 1 to lineCount of TextLines, each centred by its own length, with a
// drop shadow, on the draw page.
#include "ui/message_panel.h"

#include <cmath>

#include "ui/text_lines.h"
#include "video/text_drawing.h"

namespace {

int16_t TrimmedLength(const char* text, int length) {
  while (length > 0 && text[length - 1] == ' ') --length;
  return static_cast<int16_t>(length);
}

}  // namespace

void MessagePanel(int16_t lineCount) {
  const double middleRecord = std::floor(lineCount / 2.0);
  const int lastRecord = lineCount < TEXT_LINE_COUNT ? lineCount : TEXT_LINE_COUNT;
  for (int record = 1; record <= lastRecord; ++record) {
    const TextLine& line = TextLines[record];
    // Leading blanks stay and count towards the centring.
    const int16_t length = TrimmedLength(line.text, TEXT_LINE_LENGTH);
    if (length == 0) continue;
    // Nine pixels a character around x = 176, though the font advances eight.
    const auto x = static_cast<int16_t>(std::nearbyint(176.0 - (length * 9) / 2.0));
    const auto y =
        static_cast<int16_t>(std::nearbyint(100.0 - (middleRecord - record) * 9.0));
    // A 40-character line starts left of the page: clip rather than wrap into the row above.
    TextTransparentClipped(line.text, length, static_cast<int16_t>(x + 1),
                           static_cast<int16_t>(y + 1), SHADOW_COLOUR);
    TextTransparentClipped(line.text, length, x, y, static_cast<uint16_t>(line.colour) & 0xFF);
  }
}
