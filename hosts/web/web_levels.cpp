// The page's editor checks every set it is handed with the game's own parser, keeps the set
// in the game's own written form, and draws its grid with the blocks as the game loads them.
#include "hosts/web/web_levels.h"

#include <emscripten.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "assets/game_files.h"
#include "assets/palette_loader.h"
#include "assets/sprite_table.h"
#include "game/game_state.h"
#include "game/program_state.h"
#include "hosts/common/picture_colours.h"
#include "levels/level_data.h"
#include "levels/level_set.h"
#include "video/dac.h"

// The blocks of colours 1 to 4 as count pictures of width x height RGBA bytes one after the
// other, the colour the blits leave out transparent.
EM_JS(void, WebBlockArt, (const uint8_t* rgba, int count, int width, int height), {
  Module.brakkelBlockArt(HEAPU8.slice(rgba, rgba + count * width * height * 4), count, width,
                         height);
});

// The built-in levels as a set's text, for the editor to start from.
EM_JS(void, WebBuiltInLevels, (const char* text), { Module.brakkelBuiltInLevels(UTF8ToString(text)); });

namespace {

constexpr int BLOCK_COLOURS = 4;
constexpr int16_t FIRST_BLOCK_SLOT = 3;  // colour v's block is slot v + 2
constexpr uint8_t TRANSPARENT_INDEX = 0;

// What the last check left: the set's text as the game writes it, or the problem.
std::string checkedText;
int64_t checkedLine = 0;

}  // namespace

int HandBlockArtToPage() {
  ResetProgramState();
  int width = 0;
  int height = 0;
  for (int16_t slot = FIRST_BLOCK_SLOT; slot < FIRST_BLOCK_SLOT + BLOCK_COLOURS; ++slot) {
    const SpriteFile& file = SPRITE_FILES[slot - 1];
    LoadSprite(slot, file.fileName, file.width, file.height);
    width = file.width;
    height = file.height;
  }
  LoadPalette(PLAY_PALETTE_FILE, GameSettingsRecord{}.brightness);
  // In the page's own colours: as Present turns each picture's DAC into the canvas's.
  uint8_t dac[256][3];
  for (int i = 0; i < 256; ++i) {
    int16_t red = 0;
    int16_t green = 0;
    int16_t blue = 0;
    GetDacColour(static_cast<uint16_t>(i), red, green, blue);
    dac[i][0] = static_cast<uint8_t>(red);
    dac[i][1] = static_cast<uint8_t>(green);
    dac[i][2] = static_cast<uint8_t>(blue);
  }
  uint32_t colours[256];
  DacColours(dac, RGBA_BYTES, colours);
  const size_t blockPixels = static_cast<size_t>(width) * height;
  std::vector<uint32_t> rgba(BLOCK_COLOURS * blockPixels);
  for (int colour = 0; colour < BLOCK_COLOURS; ++colour) {
    const SpriteSlot& sprite = SpriteTable[FIRST_BLOCK_SLOT + colour];
    uint32_t* block = rgba.data() + colour * blockPixels;
    IndicesToPixels(sprite.pixels, blockPixels, colours, block);
    for (size_t i = 0; i < blockPixels; ++i) {
      if (sprite.pixels[i] == TRANSPARENT_INDEX) block[i] &= ~RGBA_BYTES.alwaysSet;
    }
  }
  WebBlockArt(reinterpret_cast<const uint8_t*>(rgba.data()), BLOCK_COLOURS, width, height);
  ResetProgramState();
  WebBuiltInLevels(LevelSetText(LevelsInPlay()).c_str());
  return 0;
}

extern "C" {

// Checks size bytes as a level set: 1 when the game takes it (the checked text is then the
// set as the game writes it), 0 when refused (the checked text is the parser's message, the
// checked line its line, 0 for the whole file).
EMSCRIPTEN_KEEPALIVE int brakkel_check_level_set(const char* bytes, int size) {
  LevelSet set;
  LevelSetProblem problem;
  if (size < 0 || !ParseLevelSet(std::string_view(bytes, static_cast<size_t>(size)), set,
                                 problem)) {
    checkedText = size < 0 ? "no text" : problem.message;
    checkedLine = problem.line;
    return 0;
  }
  checkedText = LevelSetText(set);
  checkedLine = 0;
  return 1;
}

EMSCRIPTEN_KEEPALIVE const char* brakkel_checked_text() { return checkedText.c_str(); }

EMSCRIPTEN_KEEPALIVE double brakkel_checked_line() { return static_cast<double>(checkedLine); }

}  // extern "C"
