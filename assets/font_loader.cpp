// LoadFont: the game's font file into the FontBuffer, installed for codes 0 to 127.
#include "assets/asset_file.h"
#include "assets/sprite_table.h"
#include "video/text_drawing.h"

namespace {
constexpr uint32_t FONT_BYTES = sizeof FontBuffer;
}  // namespace

void LoadFont(const char* fileName) {
  StopOnFailure(DosOpen(fileName));
  StopOnFailure(DosSeek(0));
  StopOnFailure(DosRead(FontBuffer, FONT_BYTES));
  SetFontHalf(FontBuffer, 0);
  StopOnFailure(DosClose());
}
