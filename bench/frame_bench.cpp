// One frame of level 1 in play (RunFrame with the game's own files, the pad turning), and
// beside it in the same run the memcpy of the bytes that frame must move: the two page copies
// and the pixels of every sprite it draws.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "assets/font_loader.h"
#include "assets/palette_loader.h"
#include "assets/sprite_table.h"
#include "game/frame_loop.h"
#include "game/game_state.h"
#include "game/next_random.h"
#include "game/program_state.h"
#include "levels/level_data.h"
#include "machine/host_keyboard.h"
#include "machine/logical_clock.h"
#include "machine/machine.h"
#include "machine/ports.h"
#include "machine/time_of_day.h"
#include "video/display_modes.h"
#include "video/page_drawing.h"

namespace {

constexpr int BALL_SLOT = 1;
constexpr int PAD_SLOT = 2;

// Everything a frame changes in the play state, so each iteration plays the same frame.
struct PlaySnapshot {
  GameStateRecord state;
  PadSegment pad[PAD_SEGMENTS + 1];
  int16_t field[FIELD_ROWS + 1][FIELD_COLUMNS + 1];
  uint32_t random;

  void Take() {
    state = GameState;
    std::memcpy(pad, PadRing, sizeof pad);
    std::memcpy(field, BlockField, sizeof field);
    random = randomState;
  }
  void Restore() const {
    GameState = state;
    std::memcpy(PadRing, pad, sizeof pad);
    std::memcpy(BlockField, field, sizeof field);
    randomState = random;
  }
};

void Fail(const char* what) {
  std::fprintf(stderr, "frame_bench: %s\n", what);
  std::exit(1);
}

// The machine as a level start leaves it: mode 4, the game's files loaded, level 1 read, the
// ball and pad at their start places, and Right held so that every frame's poll finds a key.
void StartLevelOne() {
  if (chdir(BRAKKEL_RUN_DIR) != 0) Fail("cannot enter the game folder " BRAKKEL_RUN_DIR);
  ResetMachine();
  ResetProgramState();
  GameState.levelCount = ReadLevelCount();
  if (OpenMode(4) != -1) Fail("mode 4 refused");
  LoadFont("vezizeze.fnt");
  LoadAllSprites();
  LoadPalette("pal.pal", GameSettings.brightness);
  CopyWholePage(BackgroundPage, WorkPage);
  GameState.levelNumber = 1;
  ReadLevelName();
  ReadLevelGrid();
  GameState.ballX = 160;
  GameState.ballY = 50;
  GameState.ballDX = GameState.ballDY = 2.828427f;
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

// The bytes of the sprites a level 1 frame draws: every block, the ten pad segments, the ball.
std::vector<int> SpriteSizes() {
  std::vector<int> sizes(BlocksInField(), SpriteTable[3].width * SpriteTable[3].height);
  sizes.insert(sizes.end(), PAD_SEGMENTS, SpriteTable[PAD_SLOT].width * SpriteTable[PAD_SLOT].height);
  sizes.push_back(SpriteTable[BALL_SLOT].width * SpriteTable[BALL_SLOT].height);
  return sizes;
}

void BM_FrameOfLevelOne(benchmark::State& state) {
  StartLevelOne();
  RunFrame();  // takes the held key into the machine
  PlaySnapshot start;
  start.Take();
  for (auto _ : state) {
    RunFrame();
    start.Restore();
  }
  state.counters["blocks"] = BlocksInField();
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameOfLevelOne);

// What no frame can beat: two 76,800-byte page copies and each sprite's pixels, by memcpy.
void BM_MemcpyOfAFrame(benchmark::State& state) {
  StartLevelOne();
  const std::vector<int> sizes = SpriteSizes();
  std::vector<uint8_t> background(76800, 1), work(76800), screen(76800);
  std::vector<uint8_t> sprite(240, 3);
  for (auto _ : state) {
    std::memcpy(screen.data(), work.data(), work.size());
    std::memcpy(work.data(), background.data(), background.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
      std::memcpy(work.data() + i * 1200, sprite.data(), static_cast<size_t>(sizes[i]));
    }
    benchmark::DoNotOptimize(screen.data());
    benchmark::DoNotOptimize(work.data());
    benchmark::ClobberMemory();
  }
  state.counters["sprites"] = static_cast<double>(sizes.size());
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MemcpyOfAFrame);

}  // namespace

BENCHMARK_MAIN();
