// The libretro core beside the headless host, in one run: the same 300 frames (the title
// menu, Start Game, the level's message and play) through retro_run and through a headless
// script of the same keys; and the core's saved states: their size, a save and a load in
// play, and a load away from play, which runs the frames since play was left (or since the
// start) again. That last is what every load would cost if a state were only the keys since
// the start, played again headless. And a load of a state that carries the largest level set:
// of the set in play (rewind), and switching between it and the built-in levels in a core
// without content, where every load of it parses the set. And a steady frame of play through
// the core beside what it is made of, each alone in the same run: a headless frame of level 1,
// memcpy of the scan-out's bytes and of the frontend's picture, and the threads' hand-over.
#include <benchmark/benchmark.h>
#include <libretro-common/libretro.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/level_one.h"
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

// Steady frames of play through the core: parked in play, then one retro_run an iteration
// with Right held (its repeats also end the message after a lost ball).
void BM_CoreFrameInPlay(benchmark::State& state) {
  LoadInto(0);
  held[RETRO_DEVICE_ID_JOYPAD_RIGHT] = true;
  for (auto _ : state) retro_run();
  held[RETRO_DEVICE_ID_JOYPAD_RIGHT] = false;
  retro_unload_game();
}
BENCHMARK(BM_CoreFrameInPlay)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same frame of level 1 again and again headless, as frame_bench plays it.
void BM_HeadlessFrameOfLevelOne(benchmark::State& state) {
  DosUseCurrentFolder();
  StartLevelOne(BRAKKEL_RUN_DIR);
  PlayLevelOneFrames(state);
}
BENCHMARK(BM_HeadlessFrameOfLevelOne)->Unit(benchmark::kMicrosecond);

// What the core's picture must at least move a frame: the scan-out's 320 x 240 indices and
// the frontend's 320 x 240 XRGB8888 pixels.
void BM_Memcpy(benchmark::State& state) {
  const auto bytes = static_cast<size_t>(state.range(0));
  std::vector<uint8_t> source(bytes, 7), destination(bytes);
  for (auto _ : state) {
    std::memcpy(destination.data(), source.data(), bytes);
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Memcpy)->ArgName("bytes")->Arg(76800)->Arg(307200)->Unit(benchmark::kMicrosecond);

// The threads' hand-over alone, made as the core makes it: the frontend gives the program's
// thread the turn under the mutex, notifies and waits on the condition for it back; the
// program, parked on the same condition, gives it straight back. An iteration is what every
// retro_run pays besides the frame. Before sleeping on the condition a side may first watch
// the turn without the lock: for up to 20 us with a pause between looks (what the core does
// where it may run on two processors), or for 100 looks yielding the processor between them.
enum class Waiting { CONDITION, WATCH, YIELD };

class TurnTaking {
 public:
  explicit TurnTaking(Waiting waiting) : waiting_(waiting) {
    program_ = std::thread([this] {
      for (;;) {
        Await(PROGRAM);
        if (stopping_) return;
        Give(FRONTEND);
      }
    });
  }
  ~TurnTaking() {
    stopping_ = true;
    Give(PROGRAM);
    program_.join();
  }
  void HandOver() {
    Give(PROGRAM);
    Await(FRONTEND);
  }

 private:
  enum Turn { FRONTEND, PROGRAM };
  void Give(Turn to) {
    std::lock_guard lock(mutex_);
    turn_.store(to, std::memory_order_release);
    changed_.notify_all();
  }
  bool Mine(Turn mine) const { return turn_.load(std::memory_order_acquire) == mine; }
  void Await(Turn mine) {
    if (waiting_ == Waiting::WATCH) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(20);
      while (!Mine(mine) && std::chrono::steady_clock::now() < until) {
        for (int i = 0; i < 16; ++i) {
#if defined(__x86_64__) || defined(__i386__)
          __builtin_ia32_pause();
#endif
        }
      }
    } else if (waiting_ == Waiting::YIELD) {
      for (int look = 0; look < 100 && !Mine(mine); ++look) std::this_thread::yield();
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return Mine(mine); });
  }
  const Waiting waiting_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<int> turn_{FRONTEND};
  std::atomic<bool> stopping_{false};
  std::thread program_;
};

void BM_HandOver(benchmark::State& state) {
  TurnTaking turns(static_cast<Waiting>(state.range(0)));
  for (auto _ : state) turns.HandOver();
}
BENCHMARK(BM_HandOver)
    ->ArgName("condition_watch_yield")
    ->Arg(static_cast<int>(Waiting::CONDITION))
    ->Arg(static_cast<int>(Waiting::WATCH))
    ->Arg(static_cast<int>(Waiting::YIELD))
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
