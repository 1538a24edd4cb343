// Any bytes in any of the game's asset files, through the real loaders into the software VGA:
// the input is a run of records (file number, 16-bit length, bytes); files it does not name
// are missing and get created empty. Everything is then drawn and the picture scanned out.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "assets/background_loader.h"
#include "assets/font_loader.h"
#include "assets/game_files.h"
#include "assets/palette_loader.h"
#include "assets/sprite_table.h"
#include "fuzz/fuzz_folder.h"
#include "machine/picture.h"
#include "machine/program_end.h"
#include "video/dac.h"
#include "video/display_modes.h"
#include "video/page_drawing.h"
#include "video/text_drawing.h"

namespace {

constexpr const auto& FILE_NAMES = GAME_FILE_NAMES;
constexpr size_t FILE_COUNT = GAME_FILE_NAMES.size();
// The factors the game loads palettes with: the setup's four, the message dimming of 1.0,
// and a brightness the F11 key has taken below zero.
constexpr float FACTORS[] = {1.0f, 1.3f, 1.6f, 1.9f, 0.7f * 1.0f, -0.3f};
constexpr size_t FACTOR_COUNT = sizeof FACTORS / sizeof FACTORS[0];

// Every loader must take any regular file; a stop report here is a fault.
[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "asset_files_fuzz: %s\n", what);
  std::abort();
}

void WriteFiles(const uint8_t* data, size_t size, uint8_t& settings) {
  for (const char* name : FILE_NAMES) unlink(name);
  settings = size > 0 ? data[0] : 0;
  size_t at = size > 0 ? 1 : 0;
  while (at + 3 <= size) {
    const char* name = FILE_NAMES[data[at] % FILE_COUNT];
    size_t length = data[at + 1] | (size_t{data[at + 2]} << 8);
    at += 3;
    if (length > size - at) length = size - at;
    WriteScratchFile(name, data + at, length);
    at += length;
  }
}

void DrawEverything() {
  SetDrawPage(ScreenPage);
  LoadBackground("introbk.raw");
  CopyWholePage(BackgroundPage, WorkPage);
  SetDrawPage(WorkPage);
  for (int16_t slot = 1; slot <= SPRITE_SLOTS; ++slot) {
    const SpriteSlot& s = SpriteTable[slot];
    BlitTransparent(s.pixels, static_cast<int16_t>(25 * slot), 100, s.width, s.height);
  }
  char all[128];
  for (int c = 0; c < 128; ++c) all[c] = static_cast<char>(c == 0 ? ' ' : c);
  for (int16_t line = 0; line < 4; ++line) {
    TextTransparent(all + 32 * line, 32, 16, static_cast<int16_t>(150 + 10 * line), 255);
  }
  CopyWholePage(WorkPage, ScreenPage);
  ShowPage(ScreenPage);
  WaitRetrace();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnterScratchFolder();
  uint8_t settings = 0;
  WriteFiles(data, size, settings);
  try {
    if (OpenMode(4) == 0) Fail("display mode 4 could not be set");
    LoadFont("vezizeze.fnt");
    LoadAllSprites();
    paletteDimmed = static_cast<int16_t>(settings & 1);
    LoadPalette((settings & 2) ? "intro.pal" : "pal.pal", FACTORS[(settings >> 2) % FACTOR_COUNT]);
    DrawEverything();
  } catch (const ProgramExit& exit) {
    Fail("a loader stopped the program on a regular file");
  }
  for (uint16_t i = 0; i < 256; ++i) {
    int16_t r = 0, g = 0, b = 0;
    GetDacColour(i, r, g, b);
    if (r < 0 || r > 63 || g < 0 || g > 63 || b < 0 || b > 63) Fail("a DAC entry out of 0-63");
  }
  Picture picture;
  RenderDisplayedPicture(picture);
  if (picture.width != 320 || picture.height != 240 ||
      picture.pixels.size() != size_t{320} * 240) {
    Fail("the displayed picture is not 320 x 240");
  }
  return 0;
}
