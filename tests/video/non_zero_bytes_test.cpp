// The transparent blit's row copy in SSE2 against the plain loop: every pattern of transparent
// and opaque bytes up to 16 wide, longer rows, rows that end at the end of their buffers, and
// every row of every sprite of the game at each alignment a row can land at.
#include "machine/non_zero_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "assets/sprite_table.h"
#include "machine/dos_files.h"
#include "machine/machine.h"

namespace {

#if defined(__SSE2__)

constexpr int GUARD = 32;

uint32_t Next(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

// A destination row of noise between guard bytes, so a store before or after the row shows;
// `offset` bytes past a 16-byte boundary, as a row starting at plane p of an offset lies p
// bytes into the offset's word.
struct GuardedRow {
  std::vector<uint8_t> bytes;
  int start;
  GuardedRow(int width, int offset, uint32_t seed)
      : bytes(width + offset + 2 * GUARD), start(GUARD + offset) {
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(Next(seed));
  }
  uint8_t* row() { return bytes.data() + start; }
};

// Both copies of `source` (width bytes) over the same destination; the first difference.
std::string Compare(const uint8_t* source, int width, uint32_t seed, int offset = 0) {
  GuardedRow plain(width, offset, seed), sse2(width, offset, seed);
  const std::vector<uint8_t> before = plain.bytes;
  CopyNonZeroBytesPlain(plain.row(), source, width);
  CopyNonZeroBytesSse2(sse2.row(), source, width);
  for (int i = 0; i < static_cast<int>(before.size()); ++i) {
    const bool inRow = i >= plain.start && i < plain.start + width;
    if (!inRow && plain.bytes[i] != before[i]) return "the plain loop wrote outside the row";
  }
  for (size_t i = 0; i < plain.bytes.size(); ++i) {
    if (plain.bytes[i] != sse2.bytes[i]) {
      return "byte " + std::to_string(static_cast<int>(i) - plain.start) + " of a row of " +
             std::to_string(width) + ": " + std::to_string(sse2.bytes[i]) + ", the plain loop's " +
             std::to_string(plain.bytes[i]);
    }
  }
  return "";
}

// The source of a pattern: bit c set makes column c opaque, with a value that runs through
// the whole byte range (0x80 and above included, which a signed compare would get wrong).
std::vector<uint8_t> PatternRow(uint32_t pattern, int width) {
  std::vector<uint8_t> row(width);
  for (int c = 0; c < width; ++c) {
    row[c] = (pattern >> c & 1) ? static_cast<uint8_t>(1 + (c * 67 + pattern) % 255) : 0;
  }
  return row;
}

TEST(NonZeroBytes, EveryTransparentPatternUpToSixteenWide) {
  for (int width = 0; width <= 16; ++width) {
    for (uint32_t pattern = 0; pattern < (1u << width); ++pattern) {
      const std::vector<uint8_t> source = PatternRow(pattern, width);
      const std::string difference = Compare(source.data(), width, pattern * 31 + width);
      ASSERT_EQ(difference, "") << "pattern " << pattern;
    }
  }
}

TEST(NonZeroBytes, LongerRowsAllPiecesAndOddWidths) {
  uint32_t state = 99;
  for (int width = 17; width <= 100; ++width) {
    for (int trial = 0; trial < 200; ++trial) {
      std::vector<uint8_t> source(width);
      for (uint8_t& b : source) {
        // Mostly runs of one kind, as sprites have, now and then a single pixel between.
        b = (Next(state) % 4 == 0) ? 0 : static_cast<uint8_t>(Next(state));
      }
      if (trial == 0) source.assign(width, 0);
      if (trial == 1) source.assign(width, 0xFF);
      ASSERT_EQ(Compare(source.data(), width, state), "") << "trial " << trial;
    }
  }
}

// Source and destination each exactly the row's length on the heap: a read or write past
// the end is a fault the address sanitizer names, as one past the planes' last byte would be.
TEST(NonZeroBytes, RowsThatEndAtTheEndOfTheirBuffers) {
  for (int width = 1; width <= 40; ++width) {
    auto source = std::make_unique<uint8_t[]>(width);
    auto plain = std::make_unique<uint8_t[]>(width);
    auto sse2 = std::make_unique<uint8_t[]>(width);
    for (int c = 0; c < width; ++c) {
      source[c] = c % 3 == 1 ? 0 : static_cast<uint8_t>(200 + c);
      plain[c] = sse2[c] = static_cast<uint8_t>(c);
    }
    CopyNonZeroBytesPlain(plain.get(), source.get(), width);
    CopyNonZeroBytesSse2(sse2.get(), source.get(), width);
    for (int c = 0; c < width; ++c) {
      ASSERT_EQ(sse2[c], plain[c]) << "byte " << c << " of " << width;
      ASSERT_EQ(plain[c], c % 3 == 1 ? c : 200 + c) << "byte " << c << " of " << width;
    }
  }
}

// Rows of an image at once, whole or only the non-zero bytes, against the row loop: every
// width to 40 (each way the two-piece rows and the rest are taken), several rows apart in a
// destination of noise, which is exactly as long as the rows reach, as the source is, so a
// read or write past either end is a fault the address sanitizer names.
TEST(NonZeroBytes, RowsAtOnceEqualTheRowLoop) {
  uint32_t state = 5;
  for (const bool skipZero : {false, true}) {
    for (int width = 0; width <= 40; ++width) {
      for (const int height : {1, 2, 12}) {
        for (const int gap : {0, 3, 300}) {
          const int toStride = width + gap, fromStride = width + gap % 7;
          const int toBytes = (height - 1) * toStride + width;
          const int fromBytes = (height - 1) * fromStride + width;
          auto source = std::make_unique<uint8_t[]>(std::max(fromBytes, 1));
          auto expected = std::make_unique<uint8_t[]>(std::max(toBytes, 1));
          auto rows = std::make_unique<uint8_t[]>(std::max(toBytes, 1));
          for (int i = 0; i < fromBytes; ++i) {
            source[i] = Next(state) % 3 == 0 ? 0 : static_cast<uint8_t>(Next(state));
          }
          for (int i = 0; i < toBytes; ++i) {
            expected[i] = rows[i] = static_cast<uint8_t>(Next(state));
          }
          for (int r = 0; r < height; ++r) {
            uint8_t* to = expected.get() + r * toStride;
            const uint8_t* from = source.get() + r * fromStride;
            if (skipZero) {
              CopyNonZeroBytesPlain(to, from, width);
            } else {
              std::memcpy(to, from, static_cast<size_t>(width));
            }
          }
          if (skipZero) {
            CopyRows<true>(rows.get(), toStride, source.get(), fromStride, width, height);
          } else {
            CopyRows<false>(rows.get(), toStride, source.get(), fromStride, width, height);
          }
          for (int i = 0; i < toBytes; ++i) {
            ASSERT_EQ(rows[i], expected[i])
                << (skipZero ? "non-zero" : "whole") << " rows of " << width << ", " << height
                << " rows " << toStride << " apart: byte " << i;
          }
        }
      }
    }
  }
}

TEST(NonZeroBytes, EveryRowOfEverySpriteAtEachAlignment) {
  ResetMachine();
  std::string error;
  ASSERT_TRUE(DosUseFolder(BRAKKEL_GAME_DIR, error, true)) << error;
  LoadAllSprites();
  DosUseCurrentFolder();
  int rows = 0;
  for (int slot = 1; slot <= SPRITE_SLOTS; ++slot) {
    const SpriteSlot& sprite = SpriteTable[slot];
    ASSERT_GT(sprite.width, 0) << "slot " << slot << " was not loaded";
    for (int r = 0; r < sprite.height; ++r) {
      const uint8_t* source = sprite.pixels + r * sprite.width;
      for (int plane = 0; plane < 4; ++plane) {
        ASSERT_EQ(Compare(source, sprite.width, 7u * slot + r, plane), "")
            << "slot " << slot << ", row " << r << ", plane " << plane;
        ++rows;
      }
    }
  }
  EXPECT_GT(rows, 0);
}

#else

TEST(NonZeroBytes, OnlyThePlainLoopWithoutSse2) { GTEST_SKIP() << "no SSE2 on this target"; }

#endif

}  // namespace
