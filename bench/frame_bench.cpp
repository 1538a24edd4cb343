// One frame of level 1 in play (RunFrame with the game's own files, the pad turning), and
// beside it in the same run the memcpy of the bytes that frame must move: the two page copies
// and the pixels of every sprite it draws.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "bench/level_one.h"

namespace {

// The quickest tenth of the repetitions: on a shared machine a slowed stretch shows in the
// median of either benchmark before it shows here.
double TenthPercentile(const std::vector<double>& times) {
  std::vector<double> sorted = times;
  std::sort(sorted.begin(), sorted.end());
  return sorted[(sorted.size() - 1) / 10];
}

void BM_FrameOfLevelOne(benchmark::State& state) {
  StartLevelOne(BRAKKEL_RUN_DIR);
  PlayLevelOneFrames(state);
  state.counters["blocks"] = BlocksInField();
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameOfLevelOne)->ComputeStatistics("p10", TenthPercentile);

// What no frame can beat: two 76,800-byte page copies and each sprite's pixels, by memcpy.
void BM_MemcpyOfAFrame(benchmark::State& state) {
  StartLevelOne(BRAKKEL_RUN_DIR);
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
BENCHMARK(BM_MemcpyOfAFrame)->ComputeStatistics("p10", TenthPercentile);

}  // namespace

BENCHMARK_MAIN();
