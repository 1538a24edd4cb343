// LoadFont: the game's font file into the FontBuffer, installed for codes 0 to 127.
#include "assets/font_loader.h"

#include "assets/asset_file.h"
#include "video/text_drawing.h"

namespace {
constexpr uint32_t FONT_BYTES = sizeof FontBuffer;
}  // namespace

void LoadFont(const char* fileName) {
  StopOnFailure(DosOpen(fileName));
  StopOnFailure(DosSeek(0));
  StopOnFailure(DosRead(FontBuffer, FONT_BYTES));
  SetFontHalf(GAME_FONT, 0);
  StopOnFailure(DosClose());
}
