// A look at the game's art as the game shows it: opens mode 4 on the software VGA, loads the
// game's files with the game's loaders and writes PNG pictures of the title, the setup box,
// a playfield with every block kind, that playfield at brightness 1.9 and a message screen.
//   art_preview DATADIR OUTDIR [SCALE]   (SCALE: whole-number enlargement, default 1)
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "assets/background_loader.h"
#include "assets/font_loader.h"
#include "assets/palette_loader.h"
#include "assets/sprite_table.h"
#include "hosts/common/picture_png.h"
#include "machine/picture.h"
#include "machine/program_end.h"
#include "video/display_modes.h"
#include "video/page_drawing.h"
#include "video/text_drawing.h"

namespace {

constexpr uint16_t SHADOW = 150;
constexpr uint16_t TITLE_LINE = 162;
constexpr uint16_t MENU_TEXT = 243;
constexpr uint16_t HIGHLIGHT = 255;
constexpr uint16_t MESSAGE_BLUE = 1;
constexpr uint16_t MESSAGE_RED = 3;
constexpr uint16_t PRESS_KEY = 252;

std::string outFolder;
int scale = 1;

// Each pixel as a SCALE x SCALE block, for looking at pixel art closely.
Picture Enlarged(const Picture& picture) {
  Picture big;
  big.width = static_cast<uint16_t>(picture.width * scale);
  big.height = static_cast<uint16_t>(picture.height * scale);
  big.pixels.resize(static_cast<size_t>(big.width) * big.height);
  for (int y = 0; y < big.height; ++y) {
    for (int x = 0; x < big.width; ++x) {
      big.pixels[static_cast<size_t>(y) * big.width + x] =
          picture.pixels[static_cast<size_t>(y / scale) * picture.width + x / scale];
    }
  }
  std::memcpy(big.dac, picture.dac, sizeof big.dac);
  return big;
}

void Shadowed(const char* text, int x, int y, uint16_t colour) {
  const auto length = static_cast<int16_t>(std::strlen(text));
  TextTransparent(text, length, static_cast<int16_t>(x + 1), static_cast<int16_t>(y + 1), SHADOW);
  TextTransparent(text, length, static_cast<int16_t>(x), static_cast<int16_t>(y), colour);
}

// A menu as the game's menu widget lays it out: centred on x 160, items 12 pixels apart
// round y 120, the first highlighted.
void Menu(const char* const* items, int count) {
  const int top = 120 - (count - 1) * 12;
  for (int i = 1; i <= count; ++i) {
    const int length = static_cast<int>(std::strlen(items[i - 1]));
    Shadowed(items[i - 1], 160 - 4 * length, 12 * i + top, i == 1 ? HIGHLIGHT : MENU_TEXT);
  }
}

// A line of the message panel: record `record` of `lineCount`.
void PanelLine(const char* text, int record, int lineCount, uint16_t colour) {
  const int length = static_cast<int>(std::strlen(text));
  const int x = static_cast<int>(std::nearbyint(176.0 - (length * 9) / 2.0));
  const int y = static_cast<int>(std::nearbyint(100.0 - (std::floor(lineCount / 2.0) - record) * 9.0));
  Shadowed(text, x, y, colour);
}

void Shoot(const char* name) {
  ShowPage(ScreenPage);
  WaitRetrace();
  Picture picture;
  RenderDisplayedPicture(picture);
  const std::string path = outFolder + "/" + name;
  const char* error = nullptr;
  if (!WritePicturePng(scale == 1 ? picture : Enlarged(picture), path.c_str(), &error)) {
    std::fprintf(stderr, "art_preview: %s: %s\n", path.c_str(), error ? error : "cannot be written");
    throw ProgramExit{1};
  }
  std::printf("%s\n", path.c_str());
}

void TitlePicture() {
  SetDrawPage(ScreenPage);
  LoadBackground("introbk.raw");
  TextTransparent("Brakkel v1.2, By Tolvane", 24, 72, 231, SHADOW);
  TextTransparent("Brakkel v1.2, By Tolvane", 24, 71, 230, TITLE_LINE);
}

// Every block kind, lit and unlit, round the track (the rows the levels fill), the ten pad
// segments where a level starts them, and the ball.
void Playfield() {
  CopyWholePage(BackgroundPage, WorkPage);
  SetDrawPage(WorkPage);
  for (int row = 1; row <= 17; ++row) {
    for (int column = 1; column <= 14; ++column) {
      const bool aroundTrack = row <= 4 || row >= 14 || column <= 2 || column >= 13;
      if (!aroundTrack) continue;
      const int value = 1 + (row + 2 * column) % 8;
      const SpriteSlot& s = SpriteTable[value + 2];
      BlitTransparent(s.pixels, static_cast<int16_t>(21 * (column - 1) + 13),
                      static_cast<int16_t>(13 * (row - 1) + 10), s.width, s.height);
    }
  }
  const SpriteSlot& pad = SpriteTable[2];
  for (int i = 1; i <= 10; ++i) {
    BlitTransparent(pad.pixels, static_cast<int16_t>(4 * i + 135), 75, pad.width, pad.height);
  }
  const SpriteSlot& ball = SpriteTable[1];
  BlitTransparent(ball.pixels, 185, 62, ball.width, ball.height);
  CopyWholePage(WorkPage, ScreenPage);
}

void Run() {
  if (OpenMode(4) == 0) {
    std::fprintf(stderr, "art_preview: display mode 4 could not be set\n");
    throw ProgramExit{1};
  }
  LoadFont("vezizeze.fnt");
  LoadAllSprites();

  paletteDimmed = 0;
  LoadPalette("intro.pal", 1.0f);
  TitlePicture();
  const char* title[] = {"Start Game", "Setup", "How to play", "About Brakkel", "Quit"};
  Menu(title, 5);
  Shoot("title.png");

  TitlePicture();
  for (int16_t y = 50; y <= 150; ++y) PaintLine(60, y, 260, y, 0);
  const char* setup[] = {"Gamma Correction",        "Lives",
                         "Pad speed",               "Block surface randomness",
                         "Wall surface randomness", "Pad virtual roundness",
                         "Back"};
  Menu(setup, 7);
  Shoot("setup.png");

  LoadPalette("intro.pal", 1.9f);
  Shoot("setup_bright.png");

  LoadPalette("pal.pal", 1.0f);
  Playfield();
  Shoot("play.png");
  LoadPalette("pal.pal", 1.9f);
  Shoot("play_bright.png");

  paletteDimmed = 1;
  LoadPalette("pal.pal", 0.7f * 1.0f);
  SetDrawPage(ScreenPage);
  PanelLine("Entering Level 1 of 5", 1, 11, MESSAGE_BLUE);
  PanelLine("'The Mine Field'", 3, 11, MESSAGE_RED);
  PanelLine(" 5 lives", 5, 11, MESSAGE_BLUE);
  PanelLine("press any key to continue.", 11, 11, PRESS_KEY);
  Shoot("message.png");
  paletteDimmed = 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4 || (argc == 4 && (std::atoi(argv[3]) < 1 || std::atoi(argv[3]) > 8))) {
    std::fprintf(stderr, "usage: art_preview DATADIR OUTDIR [SCALE 1-8]\n");
    return 2;
  }
  if (argc == 4) scale = std::atoi(argv[3]);
  std::error_code error;
  std::filesystem::create_directories(argv[2], error);
  outFolder = std::filesystem::absolute(argv[2]).string();
  // The loaders read bare names from the current directory, as the game does.
  if (chdir(argv[1]) != 0) {
    std::fprintf(stderr, "art_preview: %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  try {
    Run();
  } catch (const ProgramExit& exit) {
    return exit.code;
  }
  return 0;
}
