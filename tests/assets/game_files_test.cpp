// The files the builder made are what the loaders expect: their sizes, the RIFF layout, and
// the sprites, font and palettes as the game uses them.
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "assets/font_loader.h"
#include "assets/palette_loader.h"
#include "assets/sprite_table.h"
#include "tests/assets/asset_test_folder.h"
#include "video/dac.h"
#include "video/display_modes.h"
#include "video/page_drawing.h"

namespace {

struct GameFile {
  const char* name;
  size_t bytes;
};

constexpr GameFile GAME_FILES[] = {
    {"ball.raw", 100},    {"pad.raw", 100},     {"block1.raw", 240},  {"block2.raw", 240},
    {"block3.raw", 240},  {"block4.raw", 240},  {"block1l.raw", 240}, {"block2l.raw", 240},
    {"block3l.raw", 240}, {"block4l.raw", 240}, {"fundo.raw", 76800}, {"introbk.raw", 76800},
    {"vezizeze.fnt", 1024}, {"pal.pal", 1048},  {"intro.pal", 1048},
};

class GameFilesTest : public AssetFolderTest {
 protected:
  void SetUp() override {
    AssetFolderTest::SetUp();
    for (const GameFile& f : GAME_FILES) {
      std::filesystem::copy_file(std::filesystem::path(BRAKKEL_GAME_DIR) / f.name, f.name);
    }
  }
  static uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + i];
    return v;
  }
  static int MaxComponent(uint16_t index) {
    int16_t r, g, b;
    GetDacColour(index, r, g, b);
    return std::max({r, g, b});
  }
};

TEST_F(GameFilesTest, EveryFileHasTheSizeItsLoaderReads) {
  for (const GameFile& f : GAME_FILES) EXPECT_EQ(ReadBytes(f.name).size(), f.bytes) << f.name;
}

TEST_F(GameFilesTest, PalettesAreStandardRiffPaletteFiles) {
  for (const char* name : {"pal.pal", "intro.pal"}) {
    const std::vector<uint8_t> b = ReadBytes(name);
    ASSERT_EQ(b.size(), 1048u) << name;
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF") << name;
    EXPECT_EQ(Le(b, 4, 4), 1040u) << name;
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "PAL data") << name;
    EXPECT_EQ(Le(b, 16, 4), 1028u) << name;
    EXPECT_EQ(Le(b, 20, 2), 0x0300u) << name;
    EXPECT_EQ(Le(b, 22, 2), 256u) << name;
    for (int k = 0; k < 256; ++k) ASSERT_EQ(b[27 + 4 * k], 0) << name << " flags of entry " << k;
    // Colour 0 is black in both: the blanked boxes and the see-through of every sprite.
    EXPECT_EQ(b[24] | b[25] | b[26], 0) << name;
  }
}

TEST_F(GameFilesTest, SpritesAreSeeThroughExactlyOutsideTheirShape) {
  LoadAllSprites();
  for (int16_t slot = 1; slot <= 10; ++slot) {
    const SpriteSlot& s = SpriteTable[slot];
    for (int y = 0; y < s.height; ++y) {
      for (int x = 0; x < s.width; ++x) {
        bool inside = true;  // blocks are solid tiles
        if (slot <= 2) {     // the ball and a pad bead are discs of radius 5
          const double dx = x + 0.5 - 5, dy = y + 0.5 - 5;
          inside = dx * dx + dy * dy <= 25;
        }
        ASSERT_EQ(s.pixels[y * s.width + x] != 0, inside) << "slot " << slot << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(GameFilesTest, EveryColourThePicturesAndSpritesUseIsInTheirPalette) {
  struct Use {
    const char* picture;
    const char* palette;
  };
  std::vector<Use> uses = {{"fundo.raw", "pal.pal"}, {"introbk.raw", "intro.pal"}};
  // The title picture shows the sprites too, so both palettes hold their colours.
  for (int i = 0; i < 10; ++i) {
    for (const char* palette : {"pal.pal", "intro.pal"}) uses.push_back({GAME_FILES[i].name, palette});
  }
  for (const Use& use : uses) {
    const std::vector<uint8_t> pixels = ReadBytes(use.picture);
    const std::vector<uint8_t> palette = ReadBytes(use.palette);
    const std::set<uint8_t> used(pixels.begin(), pixels.end());
    for (uint8_t index : used) {
      if (index == 0) continue;
      // An entry left out of the palette is black.
      const int sum = palette[24 + 4 * index] + palette[25 + 4 * index] + palette[26 + 4 * index];
      EXPECT_GT(sum, 0) << use.picture << " uses entry " << int{index} << ", black in " << use.palette;
    }
  }
}

TEST_F(GameFilesTest, TheFontInksEveryPrintableCodeAndNoOther) {
  LoadFont("vezizeze.fnt");
  std::set<std::vector<uint8_t>> seen;
  for (int code = 0; code < 128; ++code) {
    const std::vector<uint8_t> glyph(FontBuffer + 8 * code, FontBuffer + 8 * code + 8);
    const bool inked = std::any_of(glyph.begin(), glyph.end(), [](uint8_t b) { return b != 0; });
    EXPECT_EQ(inked, code > 32 && code < 127) << "code " << code;
    if (inked) {
      EXPECT_TRUE(seen.insert(glyph).second) << "code " << code << " looks like another";
    }
  }
}

// Drawn 8 pixels apart, two letters or digits of a word stand one or two blank columns apart,
// never more: a wider gap reads as a break in the word ("Enter ing", "conti nue").
TEST_F(GameFilesTest, TheLettersOfAWordStandOneOrTwoColumnsApart) {
  LoadFont("vezizeze.fnt");
  const auto inkedColumns = [](int code) {
    uint8_t columns = 0;
    for (int row = 0; row < 8; ++row) columns |= FontBuffer[8 * code + row];
    return columns;  // bit 7 is the leftmost column
  };
  std::string codes;
  for (char c = 'A'; c <= 'Z'; ++c) codes += c;
  for (char c = 'a'; c <= 'z'; ++c) codes += c;
  for (char c = '0'; c <= '9'; ++c) codes += c;
  for (char first : codes) {
    for (char second : codes) {
      const uint8_t left = inkedColumns(first), right = inkedColumns(second);
      int gap = 0;
      for (int column = 7; column >= 0 && (left & (1 << (7 - column))) == 0; --column) ++gap;
      for (int column = 0; column < 8 && (right & (0x80 >> column)) == 0; ++column) ++gap;
      EXPECT_TRUE(gap == 1 || gap == 2)
          << "'" << first << second << "' leaves " << gap << " blank columns between them";
    }
  }
}

TEST_F(GameFilesTest, TextColoursReadOnTheirScreensAtEveryBrightness) {
  // The title palette: menu text, highlight and title line bright, the shadow dark, and
  // highlight and menu text told apart also when 1.9 saturates them.
  for (float brightness : {1.0f, 1.9f}) {
    LoadPalette("intro.pal", brightness);
    for (uint16_t index : {243, 255, 162}) EXPECT_GE(MaxComponent(index), 40) << index;
    EXPECT_LE(MaxComponent(150), 8);
    int16_t r1, g1, b1, r2, g2, b2;
    GetDacColour(243, r1, g1, b1);
    GetDacColour(255, r2, g2, b2);
    EXPECT_GE(std::abs(b1 - b2), 20) << "brightness " << brightness;
  }
  // The message screens: "press any key to continue." at 0.7 brightness.
  paletteDimmed = 1;
  LoadPalette("pal.pal", 0.7f);
  EXPECT_GE(MaxComponent(252), 40);
  EXPECT_LE(MaxComponent(150), 8);
}

}  // namespace
