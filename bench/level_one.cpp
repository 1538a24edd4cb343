// Level 1 in play for the benchmarks.
#include "bench/level_one.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "assets/font_loader.h"
#include "assets/palette_loader.h"
#include "assets/sprite_table.h"
#include "game/frame_loop.h"
#include "game/program_state.h"
#include "machine/host_keyboard.h"
#include "machine/machine.h"
#include "video/display_modes.h"
#include "video/page_drawing.h"

namespace {

constexpr int BALL_SLOT = 1;
constexpr int PAD_SLOT = 2;

void Fail(const char* what, const char* detail = "") {
  std::fprintf(stderr, "level 1: %s%s\n", what, detail);
  std::exit(1);
}

}  // namespace

void StartLevelOne(const char* folder) {
  // The asset names below carry no folder, so this must come before the loads.
  if (chdir(folder) != 0) Fail("cannot enter the game folder ", folder);
  ResetMachine();
  ResetProgramState();
  GameState.levelCount = ReadLevelCount();
  // Here -1 is the success result; anything else ends the program.
  if (OpenMode(4) != -1) Fail("mode 4 refused");
  LoadFont("vezizeze.fnt");
  LoadAllSprites();
  LoadPalette("pal.pal", GameSettings.brightness);
  // LoadAllSprites puts the picture on BackgroundPage only, so the work page needs its copy before
  // the first frame.
  CopyWholePage(BackgroundPage, WorkPage);
  GameState.levelNumber = 1;
  ReadLevelName();
  ReadLevelGrid();
  GameState.ballX = 160;
  GameState.ballY = 50;
  // Equal parts give a diagonal speed of 4, since 2 * 2.828427^2 is about 16.
  GameState.ballDX = GameState.ballDY = 2.828427f;
  // Segments sit 4 track positions apart: segment 1 at 34, segment 10 at 70.
  for (int segment = 1; segment <= PAD_SEGMENTS; ++segment)
    PadRing[segment].trackPos = static_cast<int16_t>(4 * segment + 30);
  const KeyInfo* right = FindKeyByName("Right");
  if (right == nullptr) Fail("no Right key");
  KeyboardPressKey(right->id);
}

int BlocksInField() {
  int blocks = 0;
  for (int row = 1; row <= FIELD_ROWS; ++row)
    for (int column = 1; column <= FIELD_COLUMNS; ++column) blocks += BlockField[row][column] != 0;
  return blocks;
}

std::vector<int> SpriteSizes() {
  // Slot 3 stands for every block kind, as all are 20 x 12, or 240 bytes. The sprites must be
  // loaded first, or the sizes are 0.
  std::vector<int> sizes(BlocksInField(), SpriteTable[3].width * SpriteTable[3].height);
  sizes.insert(sizes.end(), PAD_SEGMENTS, SpriteTable[PAD_SLOT].width * SpriteTable[PAD_SLOT].height);
  sizes.push_back(SpriteTable[BALL_SLOT].width * SpriteTable[BALL_SLOT].height);
  return sizes;
}

void PlayLevelOneFrames(benchmark::State& state) {
  RunFrame();  // takes the held key into the machine
  PlaySnapshot start;
  start.Take();
  for (auto _ : state) {
    RunFrame();
    // Restoring runs inside the timed loop, so its cost counts in each iteration.
    start.Restore();
  }
}
