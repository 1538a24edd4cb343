// The shared TextLines and MenuItems tables and the stores into their fixed-length fields.
#include "ui/text_lines.h"

#include <cassert>
#include <cstring>

namespace {

void StoreFixed(char* field, size_t length, const char* text) {
  const size_t stored = strnlen(text, length);
  std::memcpy(field, text, stored);
  std::memset(field + stored, ' ', length - stored);
}

}  // namespace

void SetTextLine(int record, const char* text) {
  assert(record >= 1 && record <= TEXT_LINE_COUNT);
  StoreFixed(TextLines[record].text, TEXT_LINE_LENGTH, text);
}

void SetMenuItem(int record, const char* text) {
  assert(record >= 1 && record <= MENU_ITEM_COUNT);
  StoreFixed(MenuItems[record].text, MENU_ITEM_LENGTH, text);
}
