// Full-screen pictures onto the draw page, a strip of 60 rows at a time.
#include "assets/background_loader.h"

#include <cstring>

#include "assets/asset_file.h"
#include "video/page_drawing.h"

namespace {

constexpr int STRIP_COUNT = 4;
constexpr int16_t STRIP_WIDTH = 320;
constexpr int16_t STRIP_HEIGHT = 60;
constexpr uint32_t STRIP_BYTES = 19200;

// Only one strip of the picture is ever in memory.
struct StripRecord {
  uint8_t pixels[25600];
  int16_t width;
  int16_t height;
};

StripRecord StripBuffer;

}  // namespace

void LoadBackground(const char* fileName) {
  StopOnFailure(DosOpen(fileName));
  for (int i = 0; i < STRIP_COUNT; ++i) {
    StopOnFailure(DosSeek(STRIP_BYTES * i));
    StripBuffer.width = STRIP_WIDTH;
    StripBuffer.height = STRIP_HEIGHT;
    std::memset(StripBuffer.pixels, 0, STRIP_BYTES);
    StopOnFailure(DosRead(StripBuffer.pixels, STRIP_BYTES));
    BlitOpaque(StripBuffer.pixels, 0, static_cast<int16_t>(STRIP_HEIGHT * i), StripBuffer.width,
               StripBuffer.height);
  }
  StopOnFailure(DosClose());
}
