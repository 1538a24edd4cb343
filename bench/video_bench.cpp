// The frame loop's video work through the VGA model, each beside a plain memcpy of the same
// bytes, so the cost of going through ports, latches and masks shows as a ratio.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "machine/logical_clock.h"
#include "machine/machine.h"
#include "machine/picture.h"
#include "machine/ports.h"
#include "machine/scan_out.h"
#include "video/display_modes.h"
#include "video/page_drawing.h"

namespace {
void OpenModeFour() {
  ResetMachine();
  VideoState = {};
  if (OpenMode(4) != -1) std::abort();
}

// CopyWholePage in mode 4: 19200 latch moves, 76800 pixels; the two copies of a frame.
void BM_CopyWholePage(benchmark::State& state) {
  OpenModeFour();
  const auto source = static_cast<uint16_t>(state.range(0));
  const auto destination = static_cast<uint16_t>(state.range(1));
  for (auto _ : state) {
    CopyWholePage(source, destination);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 76800);
}
BENCHMARK(BM_CopyWholePage)->Args({BackgroundPage, WorkPage})->Args({WorkPage, ScreenPage});

void BM_MemcpyOfAPage(benchmark::State& state) {
  std::vector<uint8_t> source(76800, 7), destination(76800);
  for (auto _ : state) {
    std::memcpy(destination.data(), source.data(), source.size());
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 76800);
}
BENCHMARK(BM_MemcpyOfAPage);

// The picture of mode 4's shown page, 320 x 240 colour indices and the DAC, into the same
// picture each time as a host's is: beside BM_MemcpyOfAPage, the same 76,800 bytes.
void BM_ScanOut(benchmark::State& state) {
  OpenModeFour();
  Picture picture;
  for (auto _ : state) {
    RenderDisplayedPicture(picture);
    benchmark::DoNotOptimize(picture.pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 76800);
}
BENCHMARK(BM_ScanOut);

// The same by the general loops, as every frame took it before the fast path.
void BM_ScanOutInGeneral(benchmark::State& state) {
  OpenModeFour();
  Picture picture;
  for (auto _ : state) {
    RenderDisplayedPictureInGeneral(picture);
    benchmark::DoNotOptimize(picture.pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 76800);
}
BENCHMARK(BM_ScanOutInGeneral);

// The text screen the program ends on, 640 x 200.
void BM_ScanOutText(benchmark::State& state) {
  ResetMachine();
  Picture picture;
  for (auto _ : state) {
    RenderDisplayedPicture(picture);
    benchmark::DoNotOptimize(picture.pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 128000);
}
BENCHMARK(BM_ScanOutText);

void BM_ScanOutTextInGeneral(benchmark::State& state) {
  ResetMachine();
  Picture picture;
  for (auto _ : state) {
    RenderDisplayedPictureInGeneral(picture);
    benchmark::DoNotOptimize(picture.pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 128000);
}
BENCHMARK(BM_ScanOutTextInGeneral);

// A 20 x 12 block sprite with a transparent border, at an x that is not a multiple of 4.
std::vector<uint8_t> Sprite() {
  std::vector<uint8_t> image(20 * 12);
  for (int r = 0; r < 12; ++r) {
    for (int c = 0; c < 20; ++c) {
      image[r * 20 + c] =
          (r == 0 || c == 0 || r == 11 || c == 19) ? 0 : static_cast<uint8_t>(r + c);
    }
  }
  return image;
}

void BM_BlitTransparent(benchmark::State& state) {
  OpenModeFour();
  SetDrawPage(WorkPage);
  const std::vector<uint8_t> sprite = Sprite();
  for (auto _ : state) {
    BlitTransparent(sprite.data(), 101, 57, 20, 12);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 240);
}
BENCHMARK(BM_BlitTransparent);

void BM_BlitOpaque(benchmark::State& state) {
  OpenModeFour();
  SetDrawPage(WorkPage);
  const std::vector<uint8_t> sprite = Sprite();
  for (auto _ : state) {
    BlitOpaque(sprite.data(), 101, 57, 20, 12);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 240);
}
BENCHMARK(BM_BlitOpaque);

void BM_MemcpyOfASprite(benchmark::State& state) {
  const std::vector<uint8_t> sprite = Sprite();
  std::vector<uint8_t> page(320 * 240);
  for (auto _ : state) {
    for (int r = 0; r < 12; ++r) std::memcpy(&page[(57 + r) * 320 + 101], &sprite[r * 20], 20);
    benchmark::DoNotOptimize(page.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 240);
}
BENCHMARK(BM_MemcpyOfASprite);
}  // namespace

BENCHMARK_MAIN();
