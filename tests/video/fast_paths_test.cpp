// The model's string-move and run-writer fast paths against the plain byte reads and writes
// they stand for: the same planes and the same latches, whatever the registers hold.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "machine/ports.h"
#include "machine/video_bios.h"
#include "tests/video/video_test_support.h"
#include "video/display_modes.h"
#include "video/page_drawing.h"

namespace {

// Every plane byte different from its neighbours, so a byte from the wrong place shows.
void FillPlanesWithNoise() {
  uint32_t state = 12345;
  for (uint32_t& word : vga.memory.planes) {
    state = state * 1664525u + 1013904223u;
    word = state;
  }
}

struct MachineMemory {
  std::vector<uint32_t> planes;
  uint32_t latches;
};
MachineMemory TakeMemory() { return {SnapshotPlanes(), vga.memory.latches}; }
void PutMemory(const MachineMemory& memory) {
  std::memcpy(vga.memory.planes, memory.planes.data(), sizeof vga.memory.planes);
  vga.memory.latches = memory.latches;
}

struct MoveCase {
  const char* name;
  uint16_t from, to;
  uint32_t count;
  uint8_t mapMask, bitMask;
};

class LatchCopy : public FreshMachine, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(LatchCopy, EqualsAReadAndAWriteAtEachOffsetInTurn) {
  const MoveCase c = GetParam();
  outw(PORT_SEQUENCER_INDEX, 0x0604);  // unchained
  outw(PORT_SEQUENCER_INDEX, static_cast<uint16_t>(c.mapMask << 8 | 0x02));
  outw(PORT_GRAPHICS_INDEX, static_cast<uint16_t>(c.bitMask << 8 | 0x08));
  FillPlanesWithNoise();
  vga.memory.latches = 0x5A5A5A5A;
  const MachineMemory start = TakeMemory();

  for (uint32_t i = 0; i < c.count; ++i) {
    const uint8_t value = ReadVideoMemory(static_cast<uint16_t>(c.from + i));
    WriteVideoMemory(static_cast<uint16_t>(c.to + i), value);
  }
  const MachineMemory expected = TakeMemory();
  PutMemory(start);

  MoveVideoMemory(c.from, c.to, c.count);
  EXPECT_EQ(vga.memory.latches, expected.latches);
  for (uint32_t o = 0; o < PLANE_BYTES; ++o) {
    ASSERT_EQ(vga.memory.planes[o], expected.planes[o]) << "offset " << o;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, LatchCopy,
    ::testing::Values(
        // all four planes under Bit Mask 00h: the word move
        MoveCase{"PageTwoToOne", 38400, 19200, 19200, 0x0F, 0x00},
        MoveCase{"PageOneToZero", 19200, 0, 19200, 0x0F, 0x00},
        MoveCase{"ToTheLastOffset", 100, 65436, 100, 0x0F, 0x00},
        MoveCase{"DownOverItself", 1000, 990, 500, 0x0F, 0x00},
        MoveCase{"OntoItself", 700, 700, 300, 0x0F, 0x00},
        MoveCase{"OneByte", 5, 9, 1, 0x0F, 0x00},
        MoveCase{"NoBytes", 5, 9, 0, 0x0F, 0x00},
        // the byte-at-a-time cases
        MoveCase{"UpOverItselfRereadsItsWrites", 1000, 1003, 500, 0x0F, 0x00},
        MoveCase{"SourceWrapsPastTheEnd", 65500, 2000, 100, 0x0F, 0x00},
        MoveCase{"DestinationWrapsPastTheEnd", 2000, 65500, 100, 0x0F, 0x00},
        MoveCase{"TwoPlanes", 38400, 19200, 19200, 0x05, 0x00},
        MoveCase{"BitMaskMixesCpuBits", 38400, 19200, 19200, 0x0F, 0x3C},
        MoveCase{"BitMaskAllCpu", 300, 9000, 4000, 0x0F, 0xFF}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return info.param.name; });

TEST_F(FreshMachine, LatchCopyInChainFourMovesBytesOfTheChainedLayout) {
  BiosSetMode(BIOS_MODE_320X200_256);
  outw(PORT_GRAPHICS_INDEX, 0x0008);
  FillPlanesWithNoise();
  const MachineMemory start = TakeMemory();
  for (uint32_t i = 0; i < 64; ++i) {
    WriteVideoMemory(static_cast<uint16_t>(4000 + i), ReadVideoMemory(static_cast<uint16_t>(10 + i)));
  }
  const MachineMemory expected = TakeMemory();
  PutMemory(start);
  MoveVideoMemory(10, 4000, 64);
  EXPECT_EQ(vga.memory.latches, expected.latches);
  EXPECT_TRUE(ChangedBytes(expected.planes).empty());
}

// The blits under register states the library does not itself leave, and at each of the
// four planes a row can start in: each takes a different writer in the model, and each must
// equal the library's four plane passes made with a Map Mask write and a byte write a pixel.
struct BlitRegisterCase {
  const char* name;
  uint8_t bitMask;
  bool chained;
  int16_t x, y, width;
};

class BlitWriters : public FreshMachine,
                    public ::testing::WithParamInterface<BlitRegisterCase> {
 protected:
  // Mode 4 drawing on the background page, under the case's registers, over noise.
  void SetUpRegisters(const BlitRegisterCase& c) {
    ASSERT_EQ(OpenMode(4), -1);
    SetDrawPage(BackgroundPage);
    if (c.chained) outw(PORT_SEQUENCER_INDEX, 0x0E04);
    outw(PORT_GRAPHICS_INDEX, static_cast<uint16_t>(c.bitMask << 8 | 0x08));
    FillPlanesWithNoise();
    ReadVideoMemory(1234);  // latches that differ from every target byte
  }
};

TEST_P(BlitWriters, EqualFourPlanePassesOfByteWrites) {
  const BlitRegisterCase c = GetParam();
  SetUpRegisters(c);
  if (HasFatalFailure()) return;
  const int width = c.width, height = 5;
  std::vector<uint8_t> image(width * height);
  for (int i = 0; i < width * height; ++i) image[i] = i % 3 == 0 ? 0 : static_cast<uint8_t>(i * 7);
  const MachineMemory start = TakeMemory();

  for (const bool transparent : {false, true}) {
    PutMemory(start);
    for (int p = 0; p < 4; ++p) {
      const int plane = (c.x + p) % 4;
      outw(PORT_SEQUENCER_INDEX, static_cast<uint16_t>((1 << plane) << 8 | 0x02));
      for (int r = 0; r < height; ++r) {
        for (int col = p; col < width; col += 4) {
          const uint8_t value = image[r * width + col];
          if (transparent && value == 0) continue;
          const auto px = static_cast<uint16_t>(c.x + col);
          const auto py = static_cast<uint16_t>(c.y + r);
          WriteVideoMemory(static_cast<uint16_t>(VideoState.drawOffset + py * 80 + px / 4), value);
        }
      }
    }
    const MachineMemory expected = TakeMemory();
    const uint8_t expectedMapMask = vga.sequencer.registers[SEQ_MAP_MASK];
    PutMemory(start);
    outw(PORT_SEQUENCER_INDEX, 0x0F02);
    if (transparent) {
      BlitTransparent(image.data(), c.x, c.y, width, height);
    } else {
      BlitOpaque(image.data(), c.x, c.y, width, height);
    }
    const char* form = transparent ? "transparent" : "opaque";
    EXPECT_TRUE(ChangedBytes(expected.planes).empty()) << form;
    EXPECT_EQ(vga.memory.latches, expected.latches) << form;
    EXPECT_EQ(vga.sequencer.registers[SEQ_MAP_MASK], expectedMapMask) << form;
    EXPECT_EQ(vga.sequencer.index, SEQ_MAP_MASK) << form;
  }
}

// Several images of one size drawn at once: the bytes and registers of BlitTransparent of
// each in turn. They overlap and start in different planes, so the order shows, and the last
// one's plane is the Map Mask left behind. The first image has no transparent pixel, as a
// block has, and comes again after one that has.
TEST_P(BlitWriters, EachEqualsTheTransparentBlitsInTurn) {
  const BlitRegisterCase c = GetParam();
  SetUpRegisters(c);
  if (HasFatalFailure()) return;
  const int width = c.width, height = 5;
  std::vector<std::vector<uint8_t>> images(3, std::vector<uint8_t>(width * height));
  for (int k = 0; k < 3; ++k) {
    for (int i = 0; i < width * height; ++i) {
      images[k][i] = k == 0            ? static_cast<uint8_t>(1 + i * 7 % 255)
                     : (i + k) % 3 == 0 ? 0
                                        : static_cast<uint8_t>(i * 7 + k * 50 + 1);
    }
  }
  const ImageAt places[] = {{images[0].data(), c.x, c.y},
                            {images[1].data(), static_cast<int16_t>(c.x + 3), c.y},
                            {images[0].data(), static_cast<int16_t>(c.x + 2),
                             static_cast<int16_t>(c.y + 1)},
                            {images[2].data(), static_cast<int16_t>(c.x + 1),
                             static_cast<int16_t>(c.y + 2)}};
  const MachineMemory start = TakeMemory();

  outw(PORT_SEQUENCER_INDEX, 0x0F02);
  for (const ImageAt& place : places) {
    BlitTransparent(place.image, place.x, place.y, static_cast<int16_t>(width), height);
  }
  const MachineMemory expected = TakeMemory();
  const uint8_t expectedMapMask = vga.sequencer.registers[SEQ_MAP_MASK];

  PutMemory(start);
  outw(PORT_SEQUENCER_INDEX, 0x0F02);
  BlitTransparentEach(places, 4, static_cast<int16_t>(width), height);
  EXPECT_TRUE(ChangedBytes(expected.planes).empty());
  EXPECT_EQ(vga.memory.latches, expected.latches);
  EXPECT_EQ(vga.sequencer.registers[SEQ_MAP_MASK], expectedMapMask);
  EXPECT_EQ(vga.sequencer.index, SEQ_MAP_MASK);

  // None at all leaves the registers as they were.
  outw(PORT_SEQUENCER_INDEX, 0x0F02);
  BlitTransparentEach(places, 0, static_cast<int16_t>(width), height);
  EXPECT_EQ(vga.sequencer.registers[SEQ_MAP_MASK], 0x0F);
}

INSTANTIATE_TEST_SUITE_P(
    Registers, BlitWriters,
    ::testing::Values(BlitRegisterCase{"CpuBytesInOnePlane", 0xFF, false, 101, 57, 7},
                      BlitRegisterCase{"RowsFromPlaneZero", 0xFF, false, 100, 57, 20},
                      BlitRegisterCase{"RowsFromPlaneThree", 0xFF, false, 103, 57, 9},
                      // fewer columns than planes: some passes write nothing
                      BlitRegisterCase{"TwoColumnsAcrossAnOffset", 0xFF, false, 103, 57, 2},
                      BlitRegisterCase{"NoColumns", 0xFF, false, 103, 57, 0},
                      BlitRegisterCase{"LatchBitsMixedIn", 0x0F, false, 101, 57, 7},
                      BlitRegisterCase{"ChainFour", 0xFF, true, 101, 57, 7},
                      // the last row ending at the last byte of the planes, and one
                      // starting at offset 65535 that wraps to the start of the planes
                      BlitRegisterCase{"RowsEndAtTheLastByte", 0xFF, false, 57, 335, 7},
                      BlitRegisterCase{"TheLastRowWrapsByTwoOffsets", 0xFF, false, 57, 335, 12},
                      BlitRegisterCase{"WrappingRows", 0xFF, false, 61, 339, 7},
                      BlitRegisterCase{"WrappingRowsWithLatchBits", 0x0F, false, 61, 339, 7}),
    [](const ::testing::TestParamInfo<BlitRegisterCase>& info) { return info.param.name; });

}  // namespace
