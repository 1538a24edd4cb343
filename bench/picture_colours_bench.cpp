// The picture turned into pixels, as every host does each new picture, beside the plain
// scalar lookup it replaced and memcpy of the 307,200 bytes it writes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "hosts/common/picture_colours.h"

namespace {

// A 320 x 240 picture that uses every index, with a DAC of distinct colours.
Picture TestPicture() {
  Picture picture;
  picture.width = 320;
  picture.height = 240;
  picture.pixels.resize(320 * 240);
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    picture.pixels[i] = static_cast<uint8_t>(i * 7 + i / 320);
  }
  for (int i = 0; i < 256; ++i) {
    picture.dac[i][0] = static_cast<uint8_t>(i % 64);
    picture.dac[i][1] = static_cast<uint8_t>(i / 4);
    picture.dac[i][2] = static_cast<uint8_t>((i * 5) % 64);
  }
  return picture;
}

void BM_PictureToPixels(benchmark::State& state) {
  const Picture picture = TestPicture();
  std::vector<uint32_t> pixels(picture.pixels.size());
  for (auto _ : state) {
    PictureToPixels(picture, XRGB8888, pixels.data());
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * pixels.size() * sizeof(uint32_t));
}
BENCHMARK(BM_PictureToPixels);

// The loops each host had, kept scalar as g++ builds them at -O2.
__attribute__((optimize("no-tree-vectorize"))) void PlainPictureToPixels(const Picture& picture,
                                                                          uint32_t* pixels) {
  uint32_t colours[256];
  for (int i = 0; i < 256; ++i) {
    colours[i] = uint32_t{DacComponentTo8Bit(picture.dac[i][0])} << 16 |
                 uint32_t{DacComponentTo8Bit(picture.dac[i][1])} << 8 |
                 uint32_t{DacComponentTo8Bit(picture.dac[i][2])};
  }
  for (size_t i = 0; i < picture.pixels.size(); ++i) pixels[i] = colours[picture.pixels[i]];
}

void BM_PlainPictureToPixels(benchmark::State& state) {
  const Picture picture = TestPicture();
  std::vector<uint32_t> pixels(picture.pixels.size());
  for (auto _ : state) {
    PlainPictureToPixels(picture, pixels.data());
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * pixels.size() * sizeof(uint32_t));
}
BENCHMARK(BM_PlainPictureToPixels);

void BM_MemcpyOfThePixels(benchmark::State& state) {
  std::vector<uint32_t> source(320 * 240, 7), destination(320 * 240);
  for (auto _ : state) {
    std::memcpy(destination.data(), source.data(), source.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * source.size() * sizeof(uint32_t));
}
BENCHMARK(BM_MemcpyOfThePixels);

}  // namespace

BENCHMARK_MAIN();
