// The palette loader on any file and any finite factor (the first four input bytes, as a
// float; the game's factors are always finite): every DAC component lands in 0 to 63, the
// components past the end of a short file are black, and the message colours are written
// while the palette is dimmed.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "assets/palette_loader.h"
#include "fuzz/fuzz_folder.h"
#include "machine/program_end.h"
#include "video/dac.h"
#include "video/display_modes.h"

namespace {

constexpr size_t FIRST_RED_OFFSET = 24;

[[noreturn]] void Fail(const char* what, int entry) {
  std::fprintf(stderr, "palette_fuzz: %s (entry %d)\n", what, entry);
  std::abort();
}

bool IsMessageEntry(int k) { return k == 1 || k == 3; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  float factor = 0;
  std::memcpy(&factor, data, sizeof factor);
  if (!std::isfinite(factor)) return 0;
  const bool dimmed = (data[4] & 1) != 0;
  const uint8_t* file = data + 5;
  const size_t fileSize = size - 5;

  EnterScratchFolder();
  static bool modeOpen = false;
  if (!modeOpen && OpenMode(4) == 0) Fail("display mode 4 could not be set", -1);
  modeOpen = true;
  WriteScratchFile("pal.pal", file, fileSize);
  paletteDimmed = dimmed ? 1 : 0;
  try {
    LoadPalette("pal.pal", factor);
  } catch (const ProgramExit&) {
    Fail("the loader stopped the program on a regular file", -1);
  }
  for (int k = 0; k < 256; ++k) {
    int16_t rgb[3] = {};
    GetDacColour(static_cast<uint16_t>(k), rgb[0], rgb[1], rgb[2]);
    for (int c = 0; c < 3; ++c) {
      if (rgb[c] < 0 || rgb[c] > 63) Fail("a component out of 0-63", k);
      const bool pastEnd = FIRST_RED_OFFSET + 4 * size_t(k) + c >= fileSize;
      if (pastEnd && rgb[c] != 0 && !(dimmed && IsMessageEntry(k))) {
        Fail("a component past the end of the file is not black", k);
      }
    }
    if (dimmed && k == 1 && !(rgb[0] == 20 && rgb[1] == 20 && rgb[2] == 57)) {
      Fail("message colour 1 missing", k);
    }
    if (dimmed && k == 3 && !(rgb[0] == 50 && rgb[1] == 5 && rgb[2] == 5)) {
      Fail("message colour 3 missing", k);
    }
  }
  paletteDimmed = 0;
  return 0;
}
