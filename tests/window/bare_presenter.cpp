// bare_presenter: the least a window can do for a frame, to measure the window host against.
// It converts a 320 x 240 indexed picture through a palette, scales it by a whole multiple
// into the plain window surface and presents it at 59.71 frames a second, for a given time.
// Usage: bare_presenter [--scale N] [--seconds S]; BRAKKEL_PRESENT_LOG=FILE logs each present
// as "begin end" in monotonic ns, as the window host does.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "hosts/common/real_time.h"
#include "hosts/window/window_picture.h"

namespace {
constexpr int64_t FRAME_NS = 16'746'773;  // 800 x 527 dots at 25.175 MHz
constexpr int64_t NS_PER_SECOND = 1'000'000'000;
}  // namespace

int main(int argc, char** argv) {
  int scale = 3;
  double seconds = 10;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--scale") == 0) scale = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
  }
  if (scale < 1 || seconds <= 0) {
    std::fprintf(stderr, "usage: bare_presenter [--scale N] [--seconds S]\n");
    return 2;
  }
  std::FILE* log = nullptr;
  if (const char* path = std::getenv("BRAKKEL_PRESENT_LOG")) log = std::fopen(path, "w");
  if (log) setvbuf(log, nullptr, _IOLBF, 0);

  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare_presenter: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window =
      SDL_CreateWindow("Bare presenter", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       scale * PLAY_WIDTH, scale * PLAY_HEIGHT, 0);
  SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
  if (surface == nullptr || surface->format->BytesPerPixel != 4) {
    std::fprintf(stderr, "bare_presenter: no 32-bit window surface: %s\n", SDL_GetError());
    return 1;
  }
  Picture picture;
  picture.width = PLAY_WIDTH;
  picture.height = PLAY_HEIGHT;
  picture.pixels.resize(PLAY_WIDTH * PLAY_HEIGHT);
  for (int i = 0; i < 256; ++i) {
    picture.dac[i][0] = static_cast<uint8_t>(i % 64);
    picture.dac[i][1] = static_cast<uint8_t>(i / 4 % 64);
    picture.dac[i][2] = static_cast<uint8_t>(63 - i % 64);
  }
  PictureScaler scaler;
  uint32_t palette[256];
  const int64_t frames = static_cast<int64_t>(seconds * NS_PER_SECOND / FRAME_NS);
  const int64_t start = MonotonicNs();
  for (int64_t frame = 1; frame <= frames; ++frame) {
    // A new picture every frame: stripes with a line that moves.
    for (int y = 0; y < PLAY_HEIGHT; ++y) {
      const uint8_t line = y == frame % PLAY_HEIGHT ? 254 : 0;
      for (int x = 0; x < PLAY_WIDTH; ++x) {
        picture.pixels[y * PLAY_WIDTH + x] = line ? line : static_cast<uint8_t>(16 + x / 20 * 8);
      }
    }
    const int64_t deadline = start + frame * FRAME_NS;
    const timespec at{static_cast<time_t>(deadline / NS_PER_SECOND),
                      static_cast<long>(deadline % NS_PER_SECOND)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) != 0) {
    }
    const int64_t begin = MonotonicNs();
    for (int i = 0; i < 256; ++i) {
      palette[i] =
          SDL_MapRGB(surface->format, DacComponentTo8Bit(picture.dac[i][0]),
                     DacComponentTo8Bit(picture.dac[i][1]), DacComponentTo8Bit(picture.dac[i][2]));
    }
    scaler.Draw(picture, palette, SDL_MapRGB(surface->format, 0, 0, 0),
                static_cast<uint32_t*>(surface->pixels), surface->pitch / 4, surface->w,
                surface->h);
    SDL_UpdateWindowSurface(window);
    if (log) {
      std::fprintf(log, "%lld %lld\n", static_cast<long long>(begin),
                   static_cast<long long>(MonotonicNs()));
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
  }
  if (log) std::fclose(log);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
