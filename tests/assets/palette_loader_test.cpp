// LoadPalette: the scaling of every component, its rounding and limits, the message colours
// and what the loader does not look at.
#include <algorithm>
#include <array>
#include <cmath>

#include "assets/palette_loader.h"
#include "tests/assets/asset_test_folder.h"
#include "video/dac.h"

namespace {

using Rgb = std::array<int16_t, 3>;

// The tests write a palette file, scribble over the DAC, load, and read the DAC back, so what they
// compare is what the loader stored there.
class PaletteLoaderTest : public AssetFolderTest {
 protected:
  // A standard 1048-byte file whose entry k has red, green and blue source values
  // sources[k], sources[k] + 1 and sources[k] + 2 (mod 256), and flags byte flags.
  static std::vector<uint8_t> PaletteFile(const std::vector<uint8_t>& sources, uint8_t flags = 0) {
    // The sizes are little-endian: 0x0410 = 1040 is the whole file less its first 8 bytes, and
    // 0x0404 = 1028 is the 256 entries of 4 bytes plus the 4 bytes of version and count.
    std::vector<uint8_t> bytes = {'R', 'I', 'F', 'F', 0x10, 0x04, 0, 0, 'P', 'A', 'L', ' ',
                                  'd', 'a', 't', 'a', 0x04, 0x04, 0, 0, 0x00, 0x03, 0x00, 0x01};
    for (int k = 0; k < 256; ++k) {
      // A short list repeats over the 256 entries, so {200} makes them all alike; an empty list
      // would divide by zero.
      uint8_t s = sources[k % sources.size()];
      bytes.insert(bytes.end(), {s, static_cast<uint8_t>(s + 1), static_cast<uint8_t>(s + 2), flags});
    }
    return bytes;
  }
  static Rgb Dac(uint16_t index) {
    Rgb rgb{};
    GetDacColour(index, rgb[0], rgb[1], rgb[2]);
    return rgb;
  }
  static std::array<Rgb, 256> WholeDac() {
    std::array<Rgb, 256> all{};
    for (int k = 0; k < 256; ++k) all[k] = Dac(static_cast<uint16_t>(k));
    return all;
  }
  // Every entry set to a colour no load gives, so an entry the loader skips shows.
  static void Scribble() {
    for (int k = 0; k < 256; ++k) SetDacColour(static_cast<uint16_t>(k), 7, 33, 61);
  }
};

struct ScaleCase {
  float factor;
  uint8_t source;
  int16_t expected;
};

TEST_F(PaletteLoaderTest, ScalesEachComponentRoundingToEvenAndSaturatingAt63) {
  const float dimmed = 0.7f * 1.0f;
  // The expected value is source x 63 / 256 x factor, rounded and held to 0 to 63. At 1.9 source
  // 100 gives 46.76, so 47, and source 136 gives 63.59, which would round to 64.
  const ScaleCase cases[] = {
      {1.0f, 0, 0},    {1.0f, 2, 0},     {1.0f, 3, 1},   {1.0f, 128, 32},  // 31.5 to even
      {1.0f, 255, 63}, {1.0f, 130, 32},                                    // 31.99
      {1.9f, 135, 63}, {1.9f, 136, 63},  {1.9f, 255, 63}, {1.9f, 100, 47},  // 64 clamped to 63
      {dimmed, 255, 44}, {dimmed, 128, 22}, {dimmed, 1, 0},
      {1.3f, 200, 63},                  // 63.98 rounds to 64, clamped
      {-0.1f, 255, 0}, {-3.0f, 17, 0},  // a factor below 0 stays black
      {0.0f, 255, 0},
  };
  for (const ScaleCase& c : cases) {
    // The component is the red of entry 9; green and blue carry source + 1 and + 2.
    std::vector<uint8_t> sources(256, 0);
    sources[9] = c.source;
    WriteBytes("pal.pal", PaletteFile(sources));
    // The red it leaves is 7, which no case expects, so a value the loader failed to store cannot
    // pass.
    Scribble();
    LoadPalette("pal.pal", c.factor);
    EXPECT_EQ(Dac(9)[0], c.expected) << "factor " << c.factor << ", source " << int{c.source};
    ExpectNoFileOpen();
  }
}

TEST_F(PaletteLoaderTest, EveryEntryAndComponentComesFromItsOwnBytes) {
  std::vector<uint8_t> sources(256);
  // The remainder is at most 253, so source + 2 stays within a byte and the expected value below
  // needs no wrap. The step of 37 keeps entries 0 to 253 distinct, which shows an entry read from
  // the wrong place.
  for (int k = 0; k < 256; ++k) sources[k] = static_cast<uint8_t>(k * 37 % 254);
  WriteBytes("intro.pal", PaletteFile(sources, 0x55));
  Scribble();
  LoadPalette("intro.pal", 1.0f);
  for (int k = 0; k < 256; ++k) {
    for (int c = 0; c < 3; ++c) {
      const double s = sources[k] + c;
      // nearbyint rounds halves to even in the default rounding mode, the same rule the loader is
      // held to.
      const int16_t expected = static_cast<int16_t>(std::min(63.0, std::nearbyint(s * 63 / 256)));
      ASSERT_EQ(Dac(static_cast<uint16_t>(k))[c], expected) << "entry " << k << " component " << c;
    }
  }
}

TEST_F(PaletteLoaderTest, AFileOfOnlyAHeaderLoadsBlackAndTheMessageColoursWhenDimmed) {
  std::vector<uint8_t> header = PaletteFile({200});
  // Cuts the file right after the header, so there are no entry bytes to read; the scribbled
  // colours must still give way to black.
  header.resize(24);
  WriteBytes("pal.pal", header);
  for (int16_t dimmed : {0, 1}) {
    paletteDimmed = dimmed;
    Scribble();
    LoadPalette("pal.pal", 1.0f);
    for (int k = 0; k < 256; ++k) {
      Rgb expected{0, 0, 0};
      // With no entries in the file, these two colours can only come from the loader itself.
      if (dimmed && k == 1) expected = {20, 20, 57};
      if (dimmed && k == 3) expected = {50, 5, 5};
      ASSERT_EQ(Dac(static_cast<uint16_t>(k)), expected) << "entry " << k << " dimmed " << dimmed;
    }
  }
}

TEST_F(PaletteLoaderTest, TheMessageColoursReplaceOnlyEntriesOneAndThreeUnscaled) {
  WriteBytes("pal.pal", PaletteFile({100, 180, 250}));
  paletteDimmed = 0;
  LoadPalette("pal.pal", 0.7f);
  const std::array<Rgb, 256> plain = WholeDac();
  paletteDimmed = 1;
  // Without this, entries the second load skipped would still hold the first load's colours and
  // compare equal.
  Scribble();
  LoadPalette("pal.pal", 0.7f);
  const std::array<Rgb, 256> dimmed = WholeDac();
  for (int k = 0; k < 256; ++k) {
    if (k == 1 || k == 3) continue;
    ASSERT_EQ(dimmed[k], plain[k]) << "entry " << k;
  }
  EXPECT_EQ(dimmed[1], (Rgb{20, 20, 57}));
  EXPECT_EQ(dimmed[3], (Rgb{50, 5, 5}));
  // Entry 1 has source 180, whose red loads as 31 at 0.7, so the file's own colour cannot be
  // mistaken for the message colour.
  EXPECT_NE(plain[1], dimmed[1]);
}

TEST_F(PaletteLoaderTest, TheHeaderAndFlagsAreNotLookedAt) {
  std::vector<uint8_t> sources(256);
  for (int k = 0; k < 256; ++k) sources[k] = static_cast<uint8_t>(255 - k);
  std::vector<uint8_t> good = PaletteFile(sources, 0);
  WriteBytes("pal.pal", good);
  LoadPalette("pal.pal", 1.3f);
  const std::array<Rgb, 256> expected = WholeDac();

  std::vector<uint8_t> corrupt = PaletteFile(sources, 0xFF);
  // These values all lie from A0h to BFh, and the real header has no byte in that range, so every
  // header byte changes.
  for (int i = 0; i < 24; ++i) corrupt[i] = static_cast<uint8_t>(0xA5 ^ i);
  corrupt.resize(corrupt.size() + 100, 0x77);  // and a tail the loader never reaches
  WriteBytes("pal.pal", corrupt);
  Scribble();
  LoadPalette("pal.pal", 1.3f);
  EXPECT_EQ(WholeDac(), expected);
}

TEST_F(PaletteLoaderTest, AMissingPaletteIsCreatedEmptyAndLoadsBlack) {
  // The folder is new and nothing has written intro.pal, so the load itself must create it. The
  // scribble proves that black is stored and not merely left over.
  Scribble();
  LoadPalette("intro.pal", 1.0f);
  EXPECT_TRUE(Exists("intro.pal"));
  for (int k = 0; k < 256; ++k) ASSERT_EQ(Dac(static_cast<uint16_t>(k)), (Rgb{0, 0, 0})) << k;
  ExpectNoFileOpen();
}

}  // namespace
