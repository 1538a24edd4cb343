// LoadPalette: a palette file into the DAC, each colour scaled by the brightness factor.
#include "assets/palette_loader.h"

#include <cmath>

#include "assets/asset_file.h"
#include "video/dac.h"

namespace {

constexpr uint32_t FIRST_ENTRY_OFFSET = 23;  // the byte before entry 0's red
constexpr int ENTRY_COUNT = 256;
constexpr int16_t DAC_MAX = 63;

struct MessageColour {
  uint16_t index;
  int16_t red, green, blue;
};

constexpr MessageColour MESSAGE_COLOURS[] = {{1, 20, 20, 57}, {3, 50, 5, 5}};

int16_t Scale(uint8_t source, float factor) {
  const double value = std::nearbyint(static_cast<double>(source * 63) * factor / 256.0);
  if (value > DAC_MAX) return DAC_MAX;
  // A factor below 0 (F11 held long enough) would give negative components, whose low bits
  // the DAC would take for bright colours; they stay black instead.
  if (value < 0) return 0;
  return static_cast<int16_t>(value);
}

}  // namespace

void LoadPalette(const char* fileName, float factor) {
  StopOnFailure(DosOpen(fileName));
  StopOnFailure(DosSeek(FIRST_ENTRY_OFFSET));
  for (int k = 0; k < ENTRY_COUNT; ++k) {
    // One byte skipped (the flags of the entry before), then red, green and blue.
    uint8_t bytes[4] = {};
    StopOnFailure(DosRead(bytes, 4));
    SetDacColour(static_cast<uint16_t>(k), Scale(bytes[1], factor), Scale(bytes[2], factor),
                 Scale(bytes[3], factor));
  }
  if (paletteDimmed != 0) {
    for (const MessageColour& c : MESSAGE_COLOURS) SetDacColour(c.index, c.red, c.green, c.blue);
  }
  StopOnFailure(DosClose());
}
