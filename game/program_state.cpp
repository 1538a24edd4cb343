#include "game/program_state.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "assets/font_loader.h"
#include "assets/palette_loader.h"
#include "assets/sprite_table.h"
#include "game/controls.h"
#include "game/game_state.h"
#include "game/next_random.h"
#include "levels/level_data.h"
#include "machine/video_bios.h"
#include "ui/text_lines.h"
#include "video/display_modes.h"

namespace {

// What a font table pointer of the video library points at.
enum FontTable : uint8_t { NO_FONT, BIOS_LOW_FONT, BIOS_HIGH_FONT, GAME_FONT, OTHER_FONT };

FontTable TableOf(const uint8_t* table) {
  if (table == nullptr) return NO_FONT;
  if (table == BiosCharacterSet(3)) return BIOS_LOW_FONT;
  if (table == BiosCharacterSet(4)) return BIOS_HIGH_FONT;
  if (table == FontBuffer) return GAME_FONT;
  return OTHER_FONT;
}

const uint8_t* PointerOf(uint8_t table) {
  switch (table) {
    case BIOS_LOW_FONT: return BiosCharacterSet(3);
    case BIOS_HIGH_FONT: return BiosCharacterSet(4);
    case GAME_FONT: return FontBuffer;
    default: return nullptr;
  }
}

// The restored start label; the game only compares and prints it.
char restoredStartMarker[sizeof SavedProgramState::startMarker];

template <typename T, size_t N>
void CopyArray(T (&to)[N], const T (&from)[N]) {
  std::copy(std::begin(from), std::end(from), std::begin(to));
}

}  // namespace

void ResetProgramState() {
  ResetGameVariables();
  ResetLevelData();
  std::fill(std::begin(TextLines), std::end(TextLines), TextLine{});
  std::fill(std::begin(MenuItems), std::end(MenuItems), MenuItem{});
  std::fill(std::begin(SpriteTable), std::end(SpriteTable), SpriteSlot{});
  std::fill(std::begin(FontBuffer), std::end(FontBuffer), uint8_t{0});
  paletteDimmed = 0;
  VideoState = VideoStateRecord{};
}

size_t SavedProgramStateBytes() { return sizeof(SavedProgramState); }

void SaveProgramState(StateWriter& out) {
  // Static: too large for a small stack, and zeroed, padding included, so that one game state
  // always gives the same bytes.
  static SavedProgramState saved;
  std::memset(static_cast<void*>(&saved), 0, sizeof saved);
  saved.settings = GameSettings;
  saved.state = GameState;
  saved.state.startMarker = nullptr;
  std::strncpy(saved.startMarker, GameState.startMarker, sizeof saved.startMarker - 1);
  CopyArray(saved.padRing, PadRing);
  for (int row = 0; row <= FIELD_ROWS; ++row) CopyArray(saved.blockField[row], BlockField[row]);
  CopyArray(saved.colourChain, ColourChain);
  saved.randomState = randomState;
  saved.controlsScancode = controlsScancode;
  saved.levelReadPosition = LevelReadPosition();
  CopyArray(saved.textLines, TextLines);
  CopyArray(saved.menuItems, MenuItems);
  CopyArray(saved.spriteTable, SpriteTable);
  CopyArray(saved.fontBuffer, FontBuffer);
  saved.paletteDimmed = paletteDimmed;
  saved.video = VideoState;
  saved.video.lowFont = nullptr;
  saved.video.highFont = nullptr;
  saved.lowFont = TableOf(VideoState.lowFont);
  saved.highFont = TableOf(VideoState.highFont);
  out.Plain(saved);
}

bool ReadSavedProgramState(StateReader& in, SavedProgramState& into) {
  if (!in.Plain(into)) return false;
  const auto fontKnown = [](uint8_t table) { return table < OTHER_FONT; };
  const bool markerEnded =
      std::memchr(into.startMarker, '\0', sizeof into.startMarker) != nullptr;
  const bool chainFits =
      into.state.chainLength >= 0 && into.state.chainLength < static_cast<int>(std::size(ColourChain));
  const bool pagesFit = into.video.pageCount <= std::size(into.video.pageOffset);
  bool spritesFit = true;
  for (const SpriteSlot& slot : into.spriteTable) {
    spritesFit = spritesFit && slot.width >= 0 && slot.height >= 0 &&
                 slot.width * slot.height <= SPRITE_PIXEL_BYTES;
  }
  return fontKnown(into.lowFont) && fontKnown(into.highFont) && markerEnded && chainFits &&
         pagesFit && spritesFit && IsLevelReadPosition(into.levelReadPosition);
}

void RestoreProgramState(const SavedProgramState& saved) {
  GameSettings = saved.settings;
  GameState = saved.state;
  std::memcpy(restoredStartMarker, saved.startMarker, sizeof restoredStartMarker);
  GameState.startMarker = restoredStartMarker;
  CopyArray(PadRing, saved.padRing);
  for (int row = 0; row <= FIELD_ROWS; ++row) CopyArray(BlockField[row], saved.blockField[row]);
  CopyArray(ColourChain, saved.colourChain);
  randomState = saved.randomState;
  controlsScancode = saved.controlsScancode;
  SetLevelReadPosition(saved.levelReadPosition);
  CopyArray(TextLines, saved.textLines);
  CopyArray(MenuItems, saved.menuItems);
  CopyArray(SpriteTable, saved.spriteTable);
  CopyArray(FontBuffer, saved.fontBuffer);
  paletteDimmed = saved.paletteDimmed;
  VideoState = saved.video;
  VideoState.lowFont = PointerOf(saved.lowFont);
  VideoState.highFont = PointerOf(saved.highFont);
}
