// The libretro core beside the headless host, in one run: the same 300 frames (the title
// menu, Start Game, the level's message and play) through retro_run and through a headless
// script of the same keys; and the core's saved states: their size, a save and a load in
// play, and a load away from play, which runs the frames since play was left (or since the
// start) again. That last is what every load would cost if a state were only the keys since
// the start, played again headless. And a load of a state that carries the largest level set:
// of the set in play (rewind), and switching between it and the built-in levels in a core
// without content, where every load of it parses the set.
#include <benchmark/benchmark.h>
#include <libretro-common/libretro.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/program_entry.h"
#include "hosts/libretro/core_game.h"
#include "hosts/common/script.h"
#include "hosts/headless/headless_host.h"
#include "levels/level_set.h"
#include "machine/dos_files.h"
#include "machine/logical_clock.h"

namespace {

constexpr int FRAMES = 300;
// Start Game (A) at frame 20, the message ended (B) at 120, then play with the ring turning.
struct PadKey {
  int frame;
  unsigned button;
  bool down;
  const char* key;
};
constexpr PadKey KEYS[] = {
    {20, RETRO_DEVICE_ID_JOYPAD_A, true, "Enter"},      {22, RETRO_DEVICE_ID_JOYPAD_A, false, "Enter"},
    {120, RETRO_DEVICE_ID_JOYPAD_B, true, "Space"},     {122, RETRO_DEVICE_ID_JOYPAD_B, false, "Space"},
    {150, RETRO_DEVICE_ID_JOYPAD_RIGHT, true, "Right"}, {200, RETRO_DEVICE_ID_JOYPAD_RIGHT, false, "Right"},
};

bool held[16] = {};

bool Environment(unsigned command, void*) {
  return command == RETRO_ENVIRONMENT_SET_PIXEL_FORMAT ||
         command == RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME;
}

void Connect() {
  retro_set_environment(Environment);
  retro_set_video_refresh([](const void* data, unsigned, unsigned, size_t) {
    benchmark::DoNotOptimize(data);
  });
  retro_set_input_poll([] {});
  retro_set_input_state([](unsigned, unsigned, unsigned, unsigned id) -> int16_t {
    return id < 16 && held[id] ? 1 : 0;
  });
  retro_init();
}

// The 300 frames through the core; the logical ms of each key, for the headless script.
std::string RunCoreFrames() {
  std::string script = "# start 43200.00\n";
  size_t next = 0;
  retro_load_game(nullptr);
  for (int frame = 1; frame <= FRAMES; ++frame) {
    for (; next < std::size(KEYS) && KEYS[next].frame == frame; ++next) {
      held[KEYS[next].button] = KEYS[next].down;
      script += std::to_string(LogicalMs()) + (KEYS[next].down ? " down " : " up ") +
                KEYS[next].key + "\n";
    }
    retro_run();
  }
  script += std::to_string(LogicalMs() + 1) + " quit\n";
  retro_unload_game();
  return script;
}

void BM_CoreFrames(benchmark::State& state) {
  Connect();
  for (auto _ : state) RunCoreFrames();
  state.counters["frames"] = benchmark::Counter(
      static_cast<double>(state.iterations() * FRAMES), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CoreFrames)->Unit(benchmark::kMillisecond);

void BM_HeadlessFrames(benchmark::State& state) {
  Connect();
  const std::string text = RunCoreFrames();
  std::istringstream in(text);
  Script script;
  std::string error;
  if (!ParseScript(in, script, error)) state.SkipWithError(error.c_str());
  DosUseFolder(BRAKKEL_RUN_DIR, error);
  for (auto _ : state) RunHeadlessHost(script, RunProgram);
  DosUseCurrentFolder();
  state.counters["frames"] = benchmark::Counter(
      static_cast<double>(state.iterations() * FRAMES), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessFrames)->Unit(benchmark::kMillisecond);

// Parked in play (frame 300 of the keys above), or in the title menu after `seconds`; with
// the content at `path`, or none.
void LoadInto(int menuSeconds, const char* path = nullptr) {
  Connect();
  retro_game_info game{};
  game.path = path;
  retro_load_game(path != nullptr ? &game : nullptr);
  if (menuSeconds > 0) {
    for (int frame = 0; frame < menuSeconds * 60; ++frame) retro_run();
    return;
  }
  size_t next = 0;
  for (int frame = 1; frame <= FRAMES; ++frame) {
    for (; next < std::size(KEYS) && KEYS[next].frame == frame; ++next) {
      held[KEYS[next].button] = KEYS[next].down;
    }
    retro_run();
  }
}

void BM_Save(benchmark::State& state) {
  LoadInto(static_cast<int>(state.range(0)));
  std::vector<uint8_t> bytes(retro_serialize_size());
  for (auto _ : state) {
    if (!retro_serialize(bytes.data(), bytes.size())) state.SkipWithError("refused");
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["state_bytes"] = static_cast<double>(bytes.size());
  retro_unload_game();
}
BENCHMARK(BM_Save)->ArgName("menu_seconds")->Arg(0)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_Load(benchmark::State& state) {
  LoadInto(static_cast<int>(state.range(0)));
  std::vector<uint8_t> bytes(retro_serialize_size());
  if (!retro_serialize(bytes.data(), bytes.size())) state.SkipWithError("refused");
  for (auto _ : state) {
    if (!retro_unserialize(bytes.data(), bytes.size())) state.SkipWithError("refused");
  }
  retro_unload_game();
}
BENCHMARK(BM_Load)->ArgName("menu_seconds")->Arg(0)->Arg(1)->Arg(10)->Arg(60)
    ->Unit(benchmark::kMicrosecond);

// The longest load a state can ask for: the replay bound's frames since the start, as after a
// day in the title menu. Made from a state of the menu's first second with its count of
// frames since the start (the header's eighth word) set to the bound.
void BM_LoadAtTheReplayBound(benchmark::State& state) {
  LoadInto(1);
  std::vector<uint8_t> bytes(retro_serialize_size());
  if (!retro_serialize(bytes.data(), bytes.size())) state.SkipWithError("refused");
  constexpr size_t FRAMES_SINCE_BASE_AT = 28;
  const uint32_t frames = CoreGame::REPLAY_FRAME_LIMIT;
  std::memcpy(bytes.data() + FRAMES_SINCE_BASE_AT, &frames, sizeof frames);
  CoreGame::Seal(bytes.data(), bytes.size());
  for (auto _ : state) {
    if (!retro_unserialize(bytes.data(), bytes.size())) state.SkipWithError("refused");
  }
  state.counters["replayed_frames"] = frames;
  // Seconds a replayed frame, by the wall clock: the frames run on the core's own thread.
  state.counters["per_frame"] = benchmark::Counter(
      frames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  retro_unload_game();
}
BENCHMARK(BM_LoadAtTheReplayBound)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// A step of rewind in play: a load and the frame after it.
void BM_LoadAndRunInPlay(benchmark::State& state) {
  LoadInto(0);
  std::vector<uint8_t> bytes(retro_serialize_size());
  if (!retro_serialize(bytes.data(), bytes.size())) state.SkipWithError("refused");
  for (auto _ : state) {
    retro_unserialize(bytes.data(), bytes.size());
    retro_run();
  }
  retro_unload_game();
}
BENCHMARK(BM_LoadAndRunInPlay)->Unit(benchmark::kMicrosecond);

// The most a set holds: 99 levels with names of 37 characters, written to a file.
std::string WriteLargestSet() {
  LevelSet set;
  for (int level = 0; level < MAX_LEVELS_IN_SET; ++level) {
    LevelLayout layout;
    layout.name = std::string(MAX_LEVEL_NAME_LENGTH - 2, 'L') + std::to_string(10 + level % 90);
    for (int column = 0; column < FIELD_COLUMNS; ++column) {
      layout.cells[level % FIELD_ROWS][column] = static_cast<int16_t>(1 + (level + column) % 4);
    }
    set.levels.push_back(layout);
  }
  const std::string path = (std::filesystem::temp_directory_path() / "core_bench.brakkel").string();
  std::ofstream(path, std::ios::binary) << LevelSetText(set);
  return path;
}

std::vector<uint8_t> SavedInPlay(const char* path) {
  LoadInto(0, path);
  std::vector<uint8_t> bytes(retro_serialize_size());
  if (!retro_serialize(bytes.data(), bytes.size())) bytes.clear();
  return bytes;
}

// 0: the state of the set in play, loaded again and again. 1: in a core without content, that
// state and one of the built-in levels in turn, two loads an iteration.
void BM_LoadWithTheLargestSet(benchmark::State& state) {
  const std::string path = WriteLargestSet();
  const std::vector<uint8_t> withSet = SavedInPlay(path.c_str());
  std::filesystem::remove(path);
  std::vector<uint8_t> builtIn;
  if (state.range(0) == 1) {
    retro_unload_game();
    builtIn = SavedInPlay(nullptr);
  }
  if (withSet.empty() || (state.range(0) == 1 && builtIn.empty())) state.SkipWithError("refused");
  for (auto _ : state) {
    if (!retro_unserialize(withSet.data(), withSet.size())) state.SkipWithError("refused");
    if (state.range(0) == 1 && !retro_unserialize(builtIn.data(), builtIn.size())) {
      state.SkipWithError("refused");
    }
  }
  state.counters["state_bytes"] = static_cast<double>(withSet.size());
  retro_unload_game();
}
BENCHMARK(BM_LoadWithTheLargestSet)->ArgName("switching")->Arg(0)->Arg(1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
