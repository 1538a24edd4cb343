// The game's files, the one list of them: the names the loaders open and the sprites' sizes.
// The builder makes each of them from art/, and the build takes every quoted file name in
// this header as one of them (the top CMakeLists.txt), so each name is written here once.
#pragma once
#include <array>
#include <cstdint>

constexpr int SPRITE_SLOTS = 10;

struct SpriteFile {
  const char* fileName;
  int16_t width;
  int16_t height;
};

// Slots 1 to 10 in order: the ball, a pad segment, the four blocks and their lit forms.
constexpr SpriteFile SPRITE_FILES[SPRITE_SLOTS] = {
    {"ball.raw", 10, 10},    {"pad.raw", 10, 10},     {"block1.raw", 20, 12},
    {"block2.raw", 20, 12},  {"block3.raw", 20, 12},  {"block4.raw", 20, 12},
    {"block1l.raw", 20, 12}, {"block2l.raw", 20, 12}, {"block3l.raw", 20, 12},
    {"block4l.raw", 20, 12},
};

constexpr const char* BACKGROUND_FILE = "fundo.raw";      // the play field's picture
constexpr const char* TITLE_PICTURE_FILE = "introbk.raw";  // the title screen's picture
constexpr const char* FONT_FILE = "vezizeze.fnt";
constexpr const char* PLAY_PALETTE_FILE = "pal.pal";
constexpr const char* TITLE_PALETTE_FILE = "intro.pal";

// Every file the game reads.
constexpr std::array<const char*, SPRITE_SLOTS + 5> GAME_FILE_NAMES = [] {
  std::array<const char*, SPRITE_SLOTS + 5> names{};
  for (int i = 0; i < SPRITE_SLOTS; ++i) names[i] = SPRITE_FILES[i].fileName;
  names[SPRITE_SLOTS + 0] = BACKGROUND_FILE;
  names[SPRITE_SLOTS + 1] = TITLE_PICTURE_FILE;
  names[SPRITE_SLOTS + 2] = FONT_FILE;
  names[SPRITE_SLOTS + 3] = PLAY_PALETTE_FILE;
  names[SPRITE_SLOTS + 4] = TITLE_PALETTE_FILE;
  return names;
}();
