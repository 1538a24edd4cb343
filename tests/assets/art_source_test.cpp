// The builder's readers: the palette ramps and file layout, and a clear error, naming the
// file and line, for each kind of fault in an art source.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/scratch_folder.h"
#include "tools/art/palette_source.h"
#include "tools/art/pixel_source.h"
#include "tools/art/scene_source.h"

namespace {

// Every test gets a new fixture, and so a scratch folder of its own with pal.txt already in it. A
// test writes its source beside the palette and hands the full path to a reader. Scenes name the
// palette by its bare file name, so both must lie in the same folder.
class ArtSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Write("pal.txt",
          "colour black 0  0 0 0\n"
          "ramp grey 10 14  0 0 0  100 200 255\n"
          "ramp warm 20 22  0 0 0  255 0 0  255 255 0\n");
  }
  // The stream is a temporary that closes at the end of its statement, so the text is on disk
  // before the path is returned. Writing a name again replaces the file, which lets the case loops
  // below reuse one name.
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(folder_ + name) << text;
    return folder_ + name;
  }
  // The message of the ArtError the reader throws, or "" when it throws none.
  template <typename Read>
  static std::string ErrorOf(Read read) {
    // Only ArtError is caught; an exception of another type leaves the lambda's caller and fails
    // the test. The "" of a read without error contains none of the expected texts, so a missing
    // error fails too.
    try {
      read();
    } catch (const ArtError& error) {
      return error.what();
    }
    return "";
  }
  ScratchFolder scratch_{"art"};
  // Members are initialised in the order they are declared, so folder_ must stay below scratch_,
  // whose path it copies.
  const std::string folder_ = scratch_.path().string() + "/";
};

TEST_F(ArtSourceTest, RampsSpreadTheirStopsAndNamesResolve) {
  PaletteSource palette = ReadPaletteSource(folder_ + "pal.txt");
  EXPECT_EQ(palette.rgb[10], (std::array<uint8_t, 3>{0, 0, 0}));
  // Entry 12 is two of the four steps from 10 to 14, so it takes half of the last stop: 50, 100
  // and 127.5.
  EXPECT_EQ(palette.rgb[12], (std::array<uint8_t, 3>{50, 100, 128}));  // 127.5 to even
  EXPECT_EQ(palette.rgb[14], (std::array<uint8_t, 3>{100, 200, 255}));
  // Three stops over three entries: each entry is a stop.
  EXPECT_EQ(palette.rgb[21], (std::array<uint8_t, 3>{255, 0, 0}));
  // The grey ramp ends at 14, so the entry just past it must stay undefined.
  EXPECT_FALSE(palette.defined[15]);

  const std::vector<uint8_t> file = PaletteFileBytes(palette);
  ASSERT_EQ(file.size(), static_cast<size_t>(PALETTE_FILE_BYTES));
  // The entries follow a 24-byte header, four bytes each: red, green, blue, flags. Entry 22 starts
  // at 24 + 88 = 112, and its green is at 113.
  EXPECT_EQ(file[24 + 4 * 22 + 1], 255);  // green of entry 22
  EXPECT_EQ(file[24 + 4 * 22 + 3], 0);    // its flags

  // The three kinds of key: grey[4] is 10 + 4 = 14, a ramp name alone is its first entry (20), and
  // a bare number is the index itself, accepted though the palette leaves entry 7 undefined. A dot
  // needs no key and gives 0.
  PixelImage sprite = ReadSpriteSource(
      Write("s.txt", "size 3 2\nkey a grey[4]\nkey b warm\nkey c 7\nrows\n.ab\ncba\n"), palette);
  EXPECT_EQ(sprite.pixels, (std::vector<uint8_t>{0, 14, 20, 7, 20, 14}));
}

TEST_F(ArtSourceTest, FontRowsBecomeBitsLeftmostFirst) {
  std::string rows = "X......X\n" + std::string(7 * 9, '.');
  // Turns the 63 dots into seven rows of eight, since each ninth character from offset 8 up to 71
  // becomes a line end.
  for (size_t i = 8; i < rows.size(); i += 9) rows[i] = '\n';
  std::vector<uint8_t> font = ReadFontSource(Write("f.txt", "glyph 65 A\n" + rows + "\n"));
  ASSERT_EQ(font.size(), 1024u);
  EXPECT_EQ(font[8 * 65], 0x81);
  EXPECT_EQ(font[8 * 65 + 1], 0);
  // The font holds 128 codes of 8 bytes, and only the top row of glyph 65 has ink, so the other
  // 1023 bytes must be 0.
  EXPECT_EQ(std::count(font.begin(), font.end(), 0), 1023);
}

TEST_F(ArtSourceTest, FaultsAreReportedWithTheirFileAndLine) {
  const std::string palette = folder_ + "pal.txt";
  struct Case {
    const char* source;
    const char* expected;  // part of the message, after "file:line: "
  };
  const Case sprites[] = {
      {"size 3 1\nkey a grey\nrows\nab\n", "s.txt:4: a row is 3 key characters"},
      {"size 2 1\nkey a grey\nrows\naz\n", "s.txt:4: no key for z"},
      {"size 2 1\nkey a black\nrows\naa\n", "s.txt:2: colour 0 is see-through"},
      {"size 2 1\nkey a blue\nrows\naa\n", "s.txt:2: no colour named blue"},
      {"size 2 1\nkey a grey[5]\nrows\naa\n", "s.txt:2: 5 is out of range 0 to 4"},
      {"size 2 2\nkey a grey\nrows\naa\n", "2 rows expected, 1 found"},
  };
  for (const Case& c : sprites) {
    const std::string path = Write("s.txt", c.source);
    EXPECT_NE(ErrorOf([&] { ReadSpriteSource(path, ReadPaletteSource(palette)); }).find(c.expected),
              std::string::npos)
        << c.source;
  }
  // Ramp b covers 4 to 6 and so meets colour a at 5. A ramp's last index must lie above its first,
  // hence the lower limit of 10 for a ramp that starts at 9. A repeated name is a fault even when
  // the indices differ.
  const Case palettes[] = {
      {"colour a 5 1 2 3\nramp b 4 6 0 0 0 9 9 9\n", "p.txt:2: palette index 5 is given twice"},
      {"colour a 5 1 2 300\n", "p.txt:1: 300 is out of range 0 to 255"},
      {"ramp a 9 8 0 0 0 1 1 1\n", "p.txt:1: 8 is out of range 10 to 255"},
      {"colour a 5 1 2 3\ncolour a 6 1 2 3\n", "p.txt:2: the name a is given twice"},
  };
  for (const Case& c : palettes) {
    const std::string path = Write("p.txt", c.source);
    EXPECT_NE(ErrorOf([&] { ReadPaletteSource(path); }).find(c.expected), std::string::npos) << c.source;
  }
  const std::string badRow = Write("f.txt", "glyph 66 B\nXXXXXXX\n");
  EXPECT_NE(ErrorOf([&] { ReadFontSource(badRow); }).find("f.txt:2: a glyph row is 8 characters"),
            std::string::npos);
  const std::string badScene = Write("scene.txt", "palette pal.txt\nrect 0 0 10 10 grey\nswirl 1 2\n");
  EXPECT_NE(ErrorOf([&] { ReadSceneSource(badScene); }).find("scene.txt:3: unknown command \"swirl\""),
            std::string::npos);
  const std::string lateSize = Write("late.txt", "palette pal.txt\nsize 4 3\n");
  EXPECT_NE(ErrorOf([&] { ReadSceneSource(lateSize); }).find("late.txt:2: a size line must come first"),
            std::string::npos);
}

// A scene of its own size (the icon's), painted in the palette it names, which it hands back.
TEST_F(ArtSourceTest, SceneOfItsOwnSizeGivesItsPalette) {
  PaletteSource palette;
  const PixelImage scene = ReadSceneSource(
      Write("icon.txt", "size 4 3\npalette pal.txt\nrect 1 0 2 2 grey[2]\nrect 3 2 9 9 warm[1]\n"),
      &palette);
  EXPECT_EQ(scene.width, 4);
  EXPECT_EQ(scene.height, 3);
  // A rect gives its first and last column and row, both included: 1 0 2 2 fills columns 1 to 2 of
  // rows 0 to 2. The second one runs past the 4 x 3 picture and is clipped to its last pixel,
  // warm[1] = 21.
  EXPECT_EQ(scene.pixels, (std::vector<uint8_t>{0, 12, 12, 0, 0, 12, 12, 0, 0, 12, 12, 21}));
  EXPECT_EQ(palette.rgb[21], (std::array<uint8_t, 3>{255, 0, 0}));
  // Without a size line a scene fills the whole screen.
  EXPECT_EQ(ReadSceneSource(Write("screen.txt", "palette pal.txt\n")).pixels.size(),
            static_cast<size_t>(SCREEN_WIDTH * SCREEN_HEIGHT));
}

}  // namespace
