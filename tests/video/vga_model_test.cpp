// The software VGA's register effects, reached through its ports and memory window.
#include <gtest/gtest.h>

#include "machine/host_link.h"
#include "machine/logical_clock.h"
#include "machine/picture.h"
#include "machine/ports.h"
#include "machine/video_bios.h"
#include "tests/video/video_test_support.h"

namespace {
// The unchained layout with write mode 0, as the library leaves the adapter.
class Unchained : public FreshMachine {
 protected:
  // The mode set leaves the adapter chained. The word write then puts its high byte, 0x06, into
  // the sequencer register named by its low byte, 4, which clears the chain-four bit (08h) of the
  // mode's 0x0E.
  void SetUp() override {
    FreshMachine::SetUp();
    BiosSetMode(BIOS_MODE_320X200_256);
    outw(PORT_SEQUENCER_INDEX, 0x0604);
  }
};

TEST_F(Unchained, MapMaskChoosesThePlanesAWriteReaches) {
  outw(PORT_SEQUENCER_INDEX, 0x0502);  // planes 0 and 2
  WriteVideoMemory(100, 0x3C);
  // One 32-bit word holds the four planes' bytes of an offset, plane 0 in the lowest byte, so
  // planes 0 and 2 give 0x003C003C.
  EXPECT_EQ(vga.memory.planes[100], 0x003C003Cu);
  EXPECT_EQ(vga.memory.planes[99], 0u);
  EXPECT_EQ(vga.memory.planes[101], 0u);
}

TEST_F(Unchained, ReadMapSelectChoosesThePlaneAReadReturnsAndEveryReadLoadsAllLatches) {
  // Plane p holds 0x11 * (p + 1), so the value read names the plane it came from.
  vga.memory.planes[7] = 0x44332211;
  for (uint8_t plane = 0; plane < 4; ++plane) {
    outw(PORT_GRAPHICS_INDEX, static_cast<uint16_t>(plane << 8 | 0x04));
    EXPECT_EQ(ReadVideoMemory(7), 0x11 * (plane + 1));
    EXPECT_EQ(vga.memory.latches, 0x44332211u);
  }
}

TEST_F(Unchained, BitMaskZeroStoresTheLatchesInTheEnabledPlanes) {
  vga.memory.planes[10] = 0xA1B2C3D4;
  vga.memory.planes[20] = 0x11111111;
  // The read is made for its side effect: it loads the latches from offset 10, which the write
  // below then stores.
  ReadVideoMemory(10);
  outw(PORT_GRAPHICS_INDEX, 0x0008);
  outw(PORT_SEQUENCER_INDEX, 0x0B02);  // planes 0, 1 and 3
  WriteVideoMemory(20, 0x55);
  // With a bit mask of 0 the CPU's 0x55 has no part in the result. Planes 0, 1 and 3 take D4, C3
  // and A1 from the latches, and plane 2, not enabled, keeps its 0x11.
  EXPECT_EQ(vga.memory.planes[20], 0xA111C3D4u);
}

TEST_F(Unchained, BitMaskMixesCpuAndLatchBitByBit) {
  vga.memory.planes[3] = 0x0000000F;
  ReadVideoMemory(3);
  // Mask F0h takes the high four bits from the CPU's A0h and the low four from the latched 0Fh,
  // which makes AFh.
  outw(PORT_GRAPHICS_INDEX, 0xF008);
  outw(PORT_SEQUENCER_INDEX, 0x0102);
  WriteVideoMemory(3, 0xA0);
  EXPECT_EQ(vga.memory.PlaneByte(0, 3), 0xAF);
}

// Offsets 400 to 403 all land at plane offset 400, the address with its low two bits cleared, not
// divided by four. Reading 402 therefore returns plane 2 of that word.
TEST_F(FreshMachine, ChainFourMapsTheLowTwoOffsetBitsToThePlane) {
  BiosSetMode(BIOS_MODE_320X200_256);
  for (uint16_t offset = 400; offset < 404; ++offset) WriteVideoMemory(offset, 0x10 + offset % 4);
  EXPECT_EQ(vga.memory.planes[400], 0x13121110u);
  EXPECT_EQ(ReadVideoMemory(402), 0x12);
}

TEST_F(FreshMachine, CrtcRegistersZeroToSevenAreWriteProtectedByBitSevenOfElevenHex) {
  struct Case {
    uint8_t index;
    bool protectable;
  };
  const Case cases[] = {{0x00, true}, {0x01, true}, {0x07, true}, {0x08, false}, {0x13, false}};
  for (const Case& c : cases) {
    const uint8_t before = vga.crtc.registers[c.index];
    // Sets bit 7 of register 11h, so the write that follows must leave a protected register at its
    // old value.
    outw(PORT_CRTC_INDEX, 0x8011);
    outw(PORT_CRTC_INDEX, static_cast<uint16_t>(0x5A << 8 | c.index));
    EXPECT_EQ(vga.crtc.registers[c.index], c.protectable ? before : 0x5A) << int{c.index};
    // Register 11h lies outside the protected range, so the protection can be lifted through it
    // and the same write tried again.
    outw(PORT_CRTC_INDEX, 0x0011);
    outw(PORT_CRTC_INDEX, static_cast<uint16_t>(0x5A << 8 | c.index));
    // A byte write sets the index alone, so the register can be read back through the data port.
    outb(PORT_CRTC_INDEX, c.index);
    EXPECT_EQ(inb(PORT_CRTC_DATA), 0x5A) << int{c.index};
  }
}

TEST_F(FreshMachine, AttributeFlipFlopAlternatesIndexAndDataAndAStatusReadResetsIt) {
  // Puts the flip-flop into its index state whatever came before, so that the first 0x33 is taken
  // as an index.
  inb(PORT_INPUT_STATUS_1);
  outb(PORT_ATTRIBUTE, 0x33);
  outb(PORT_ATTRIBUTE, 0x04);
  EXPECT_EQ(vga.attribute.registers[ATTR_PIXEL_PANNING], 0x04);
  outb(PORT_ATTRIBUTE, 0x33);  // an index again
  inb(PORT_INPUT_STATUS_1);    // back to index before the data came
  // Without the status read this 0x33 would be stored as data and the 0x06 taken as an index.
  outb(PORT_ATTRIBUTE, 0x33);
  outb(PORT_ATTRIBUTE, 0x06);
  EXPECT_EQ(vga.attribute.registers[ATTR_PIXEL_PANNING], 0x06);
}

// Nine components from entry 254 on fill 254 with 1, 2, 3 and 255 with 4, 5, 6, then wrap to entry
// 0 with 7, 8 and FFh cut to 3Fh. The read index moves on in the same way, so the fourth read from
// 255 returns the red of entry 0.
TEST_F(FreshMachine, DacIndicesAutoIncrementAfterThreeTransfers) {
  outb(PORT_DAC_WRITE_INDEX, 254);
  const uint8_t components[] = {1, 2, 3, 4, 5, 6, 7, 8, 0xFF};
  for (const uint8_t c : components) outb(PORT_DAC_DATA, c);
  EXPECT_EQ(vga.dac.entries[254][0], 1);
  EXPECT_EQ(vga.dac.entries[255][2], 6);
  EXPECT_EQ(vga.dac.entries[0][0], 7);     // wrapped past 255
  EXPECT_EQ(vga.dac.entries[0][2], 0x3F);  // six bits kept

  outb(PORT_DAC_READ_INDEX, 255);
  EXPECT_EQ(inb(PORT_DAC_DATA), 4);
  EXPECT_EQ(inb(PORT_DAC_DATA), 5);
  EXPECT_EQ(inb(PORT_DAC_DATA), 6);
  EXPECT_EQ(inb(PORT_DAC_DATA), 7);
}

// The DAC takes the three components of an entry into a holding register and stores the entry
// when its blue arrives: a half-written entry is still the old colour, on the screen and to a
// read.
TEST_F(FreshMachine, ADacEntryChangesOnlyWhenItsBlueArrives) {
  BiosSetMode(BIOS_MODE_320X200_256);
  outb(PORT_DAC_WRITE_INDEX, 10);
  for (const uint8_t c : {1, 2, 3}) outb(PORT_DAC_DATA, c);
  // Setting the index again starts over at red. Only red and green follow, so the entry must
  // remain 1, 2, 3.
  outb(PORT_DAC_WRITE_INDEX, 10);
  outb(PORT_DAC_DATA, 40);
  outb(PORT_DAC_DATA, 41);
  Picture picture;
  RenderDisplayedPicture(picture);
  EXPECT_EQ(int{picture.dac[10][0]}, 1);
  EXPECT_EQ(int{picture.dac[10][1]}, 2);
  outb(PORT_DAC_READ_INDEX, 10);
  EXPECT_EQ(int{inb(PORT_DAC_DATA)}, 1);
  EXPECT_EQ(int{inb(PORT_DAC_DATA)}, 2);
  EXPECT_EQ(int{inb(PORT_DAC_DATA)}, 3);

  // Starts the entry afresh, so 40 is taken as red and not as the blue missing from the transfer
  // left open above.
  outb(PORT_DAC_WRITE_INDEX, 10);
  for (const uint8_t c : {40, 41, 42}) outb(PORT_DAC_DATA, c);
  RenderDisplayedPicture(picture);
  EXPECT_EQ(int{picture.dac[10][0]}, 40);
  EXPECT_EQ(int{picture.dac[10][1]}, 41);
  EXPECT_EQ(int{picture.dac[10][2]}, 42);
}

// 3C8h reads back the write index as the transfers have moved it on.
TEST_F(FreshMachine, DacWriteIndexReadsBackAsItMovesOn) {
  struct Case {
    int components;
    int index;
  };
  // The index is (254 + components / 3) mod 256: 5 components give 255 and 9 give 257, which wraps
  // to 1. Cases of 2 and 5 leave an entry unfinished, and the next index write must drop that
  // remainder.
  const Case cases[] = {{0, 254}, {2, 254}, {3, 255}, {5, 255}, {6, 0}, {9, 1}};
  for (const Case& c : cases) {
    outb(PORT_DAC_WRITE_INDEX, 254);
    for (int i = 0; i < c.components; ++i) outb(PORT_DAC_DATA, 7);
    EXPECT_EQ(int{inb(PORT_DAC_WRITE_INDEX)}, c.index) << c.components << " components";
  }
}

TEST_F(FreshMachine, MemoryOffsetsWrapAtSixtyFourKilobytes) {
  BiosSetMode(BIOS_MODE_320X200_256);
  outw(PORT_SEQUENCER_INDEX, 0x0604);
  outw(PORT_SEQUENCER_INDEX, 0x0F02);
  // The low byte, 01h, goes to FFFFh and the high byte, 02h, to the next offset, which wraps to 0.
  // All four planes are enabled, so each word repeats its byte four times.
  WriteVideoMemoryWord(0xFFFF, 0x0201);
  EXPECT_EQ(vga.memory.planes[0xFFFF], 0x01010101u);
  EXPECT_EQ(vga.memory.planes[0x0000], 0x02020202u);
}
}  // namespace
