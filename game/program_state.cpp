#include "game/program_state.h"

#include <algorithm>
#include <iterator>

#include "assets/font_loader.h"
#include "assets/palette_loader.h"
#include "assets/sprite_table.h"
#include "game/game_state.h"
#include "levels/level_data.h"
#include "ui/text_lines.h"
#include "video/display_modes.h"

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
