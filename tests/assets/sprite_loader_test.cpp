// The sprite, picture and font loaders against files of every length that matters.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "assets/background_loader.h"
#include "assets/font_loader.h"
#include "assets/sprite_table.h"
#include "machine/program_end.h"
#include "tests/assets/asset_test_folder.h"
#include "video/display_modes.h"
#include "video/page_drawing.h"

namespace {

class SpriteLoaderTest : public AssetFolderTest {};

struct SpriteCase {
  const char* name;
  int16_t slot;
  int16_t width;
  int16_t height;
  int fileBytes;  // -1: no file at all
};

// Slot pixel i holds file byte i below the file's length and the image size, 0 past the
// file's end within the image, and 32 past the image.
void ExpectSlot(const SpriteCase& c, const std::vector<uint8_t>& file) {
  const SpriteSlot& slot = SpriteTable[c.slot];
  EXPECT_EQ(slot.width, c.width);
  EXPECT_EQ(slot.height, c.height);
  const int image = c.width * c.height;
  for (int i = 0; i < SPRITE_PIXEL_BYTES; ++i) {
    uint8_t expected = i >= image ? 32 : i < static_cast<int>(file.size()) ? file[i] : 0;
    ASSERT_EQ(slot.pixels[i], expected) << c.name << " byte " << i;
  }
}

TEST_F(SpriteLoaderTest, FillsTheSlotFromFilesOfAnyLength) {
  const SpriteCase cases[] = {
      {"ball.raw", 1, 10, 10, 100},     // exactly the image; 100..239 blank
      {"block2.raw", 4, 20, 12, 240},   // fills the slot
      {"block3.raw", 5, 20, 12, 300},   // the extra 60 bytes are not read
      {"pad.raw", 2, 10, 10, 50},       // lower five rows 0, see-through
      {"block1l.raw", 7, 20, 12, 0},    // empty: all 0
      {"block4l.raw", 10, 20, 12, -1},  // missing: created empty, all 0
  };
  for (const SpriteCase& c : cases) {
    std::memset(SpriteTable[c.slot].pixels, 0xEE, SPRITE_PIXEL_BYTES);
    std::vector<uint8_t> file;
    if (c.fileBytes >= 0) {
      file = Pattern(static_cast<size_t>(c.fileBytes));
      WriteBytes(c.name, file);
    }
    LoadSprite(c.slot, c.name, c.width, c.height);
    ExpectSlot(c, file);
    EXPECT_TRUE(Exists(c.name)) << c.name;
    EXPECT_EQ(ReadBytes(c.name), file) << c.name << " must not change";
    ExpectNoFileOpen();
  }
}

TEST_F(SpriteLoaderTest, AFileFailureOtherThanMissingStopsTheProgram) {
  // A folder where the sprite file should be cannot be read as a file.
  std::filesystem::create_directory("ball.raw");
  try {
    LoadSprite(1, "ball.raw", 10, 10);
    FAIL() << "the loader went on after a file failure";
  } catch (const ProgramExit& exit) {
    EXPECT_NE(exit.code, 0);
  }
  ExpectNoFileOpen();
}

// The table has slots 1 to 10 only; any other slot is refused before the file is opened, so
// nothing is written, in the table or beyond it, and no file is created.
TEST_F(SpriteLoaderTest, ASlotOutsideOneToTenIsRefusedAndTouchesNothing) {
  WriteBytes("ball.raw", Pattern(100));
  LoadSprite(1, "ball.raw", 10, 10);
  for (const int16_t slot : {0, 11, -1, 12, INT16_MAX, INT16_MIN}) {
    SpriteSlot before[SPRITE_SLOTS + 1];
    std::memcpy(before, SpriteTable, sizeof before);
    uint8_t fontBefore[sizeof FontBuffer];
    std::memcpy(fontBefore, FontBuffer, sizeof fontBefore);
    LoadSprite(slot, "stray.raw", 10, 10);
    EXPECT_EQ(std::memcmp(before, SpriteTable, sizeof before), 0) << "slot " << slot;
    EXPECT_EQ(std::memcmp(fontBefore, FontBuffer, sizeof fontBefore), 0) << "slot " << slot;
    EXPECT_FALSE(Exists("stray.raw")) << "slot " << slot;
    ExpectNoFileOpen();
  }
}

TEST_F(SpriteLoaderTest, LoadAllSpritesFillsTenSlotsAndTheBackgroundPage) {
  const char* names[] = {"ball.raw",   "pad.raw",    "block1.raw",  "block2.raw",
                         "block3.raw", "block4.raw", "block1l.raw", "block2l.raw",
                         "block3l.raw", "block4l.raw"};
  std::vector<std::vector<uint8_t>> files;
  for (int i = 0; i < 10; ++i) {
    // Each file its own bytes, so a slot loaded from the wrong file shows.
    std::vector<uint8_t> bytes = Pattern(240 + i);
    bytes.erase(bytes.begin(), bytes.begin() + i);
    files.push_back(bytes);
    WriteBytes(names[i], bytes);
  }
  const std::vector<uint8_t> picture = Pattern(76800);
  WriteBytes("fundo.raw", picture);
  SetDrawPage(WorkPage);
  ClearPage(9);

  LoadAllSprites();

  for (int16_t slot = 1; slot <= 10; ++slot) {
    const bool small = slot <= 2;
    ExpectSlot({names[slot - 1], slot, static_cast<int16_t>(small ? 10 : 20),
                static_cast<int16_t>(small ? 10 : 12), 240},
               files[slot - 1]);
  }
  EXPECT_EQ(GetDrawPage(), WorkPage);
  // The picture went to the background page, and the work page was left alone.
  SetDrawPage(BackgroundPage);
  for (int y = 0; y < 240; y += 7) {
    for (int x = 0; x < 320; ++x) ASSERT_EQ(ReadPixel(x, y), picture[y * 320 + x]) << x << "," << y;
  }
  SetDrawPage(WorkPage);
  EXPECT_EQ(ReadPixel(0, 0), 9);
  EXPECT_EQ(ReadPixel(319, 239), 9);
  ExpectNoFileOpen();
}

class PictureLoaderTest : public AssetFolderTest {
 protected:
  // The draw page after LoadBackground, over a page painted in a colour no file holds.
  std::vector<uint8_t> LoadOnto(uint16_t page, const char* name) {
    SetDrawPage(page);
    ClearPage(253);
    LoadBackground(name);
    std::vector<uint8_t> pixels(320 * 240);
    for (int y = 0; y < 240; ++y) {
      for (int x = 0; x < 320; ++x) pixels[y * 320 + x] = ReadPixel(x, y);
    }
    return pixels;
  }
};

TEST_F(PictureLoaderTest, AShortPictureEndsInColourZero) {
  // Strips 0 and 1 and the first five rows of strip 2 come from the file, rows 125 to 239
  // are colour 0.
  const std::vector<uint8_t> file = Pattern(40000);
  WriteBytes("fundo.raw", file);
  const std::vector<uint8_t> page = LoadOnto(BackgroundPage, "fundo.raw");
  for (size_t i = 0; i < page.size(); ++i) {
    ASSERT_EQ(page[i], i < file.size() ? file[i] : 0) << "pixel " << i % 320 << "," << i / 320;
  }
  ExpectNoFileOpen();
}

TEST_F(PictureLoaderTest, AWholePictureCoversThePageAndLongerFilesAreCut) {
  std::vector<uint8_t> file = Pattern(76800 + 500);
  // Zeros in the picture overwrite the page too.
  std::fill(file.begin() + 320 * 100, file.begin() + 320 * 101, 0);
  WriteBytes("introbk.raw", file);
  const std::vector<uint8_t> page = LoadOnto(ScreenPage, "introbk.raw");
  EXPECT_TRUE(std::equal(page.begin(), page.end(), file.begin()));
  ExpectNoFileOpen();
}

TEST_F(PictureLoaderTest, AMissingTitlePictureIsCreatedEmptyAndDrawsColourZero) {
  ASSERT_FALSE(Exists("introbk.raw"));
  SetDrawPage(WorkPage);
  ClearPage(9);
  const std::vector<uint8_t> page = LoadOnto(ScreenPage, "introbk.raw");
  EXPECT_TRUE(std::all_of(page.begin(), page.end(), [](uint8_t p) { return p == 0; }));
  ASSERT_TRUE(Exists("introbk.raw"));
  EXPECT_TRUE(ReadBytes("introbk.raw").empty());
  // Only the draw page is drawn on.
  SetDrawPage(WorkPage);
  EXPECT_EQ(ReadPixel(160, 120), 9);
}

class FontLoaderTest : public AssetFolderTest {};

TEST_F(FontLoaderTest, AHalfFontFileLeavesTheUpperGlyphsBlankAndIsInstalled) {
  const std::vector<uint8_t> file = Pattern(512);
  WriteBytes("vezizeze.fnt", file);
  std::memset(FontBuffer, 0xEE, sizeof FontBuffer);
  LoadFont("vezizeze.fnt");
  for (int i = 0; i < 1024; ++i) ASSERT_EQ(FontBuffer[i], i < 512 ? file[i] : 0) << "byte " << i;
  // Installed by reference, for codes 0 to 127.
  EXPECT_EQ(VideoState.lowFont, GAME_FONT);
  EXPECT_NE(VideoState.highFont, GAME_FONT);
  ExpectNoFileOpen();
}

TEST_F(FontLoaderTest, AMissingFontGivesBlankGlyphs) {
  std::memset(FontBuffer, 0xEE, sizeof FontBuffer);
  LoadFont("vezizeze.fnt");
  EXPECT_TRUE(std::all_of(std::begin(FontBuffer), std::end(FontBuffer), [](uint8_t b) { return b == 0; }));
  EXPECT_TRUE(Exists("vezizeze.fnt"));
}

}  // namespace
