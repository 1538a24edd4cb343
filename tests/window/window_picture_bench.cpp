// What a present costs the window host before the window system sees it: the picture of a
// retrace compared with the one shown, and a changed one scaled into a 32-bit window buffer.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "hosts/window/window_picture.h"

namespace {

Picture MakePicture(int width, int height, int seed) {
  Picture picture;
  picture.width = static_cast<uint16_t>(width);
  picture.height = static_cast<uint16_t>(height);
  picture.pixels.resize(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    picture.pixels[i] = static_cast<uint8_t>(i * 7 + seed);
  }
  return picture;
}

// Args: picture width, picture height, window width, window height.
void BM_ScalePicture(benchmark::State& state) {
  const Picture picture =
      MakePicture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 0);
  const int width = static_cast<int>(state.range(2));
  const int height = static_cast<int>(state.range(3));
  std::vector<uint32_t> window(static_cast<size_t>(width) * height);
  uint32_t palette[256];
  for (int i = 0; i < 256; ++i) palette[i] = static_cast<uint32_t>(i) * 0x010101u;
  PictureScaler scaler;
  for (auto _ : state) {
    scaler.Draw(picture, palette, 0, window.data(), width, width, height);
    benchmark::DoNotOptimize(window.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ScalePicture)
    ->Args({320, 240, 320, 240})
    ->Args({320, 240, 960, 720})
    ->Args({320, 240, 1920, 1080})
    ->Args({640, 200, 960, 720});

// A menu's retrace: the same picture again, found to be the same.
void BM_CompareUnchangedPicture(benchmark::State& state) {
  const Picture a = MakePicture(320, 240, 0);
  const Picture b = MakePicture(320, 240, 0);
  for (auto _ : state) {
    const bool same = a.pixels == b.pixels && std::memcmp(a.dac, b.dac, sizeof a.dac) == 0;
    benchmark::DoNotOptimize(same);
  }
}
BENCHMARK(BM_CompareUnchangedPicture);

}  // namespace

BENCHMARK_MAIN();
