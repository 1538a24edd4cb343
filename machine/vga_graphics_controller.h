// The graphics controller (ports 3CEh/3CFh): the Bit Mask that chooses, bit by bit, between
// the CPU byte and the latches on a write, the Read Map Select that picks the plane a read
// returns, and the alphanumeric/graphics choice of the scan-out.
// Left out: write modes 1 to 3, rotation, the logical operations, set/reset and read mode 1
// (colour compare). Writes always take write mode 0, no rotation, replace, set/reset off.
#pragma once
#include <cstdint>

constexpr uint8_t GC_READ_MAP_SELECT = 0x04;
constexpr uint8_t GC_MODE = 0x05;
constexpr uint8_t GC_MISCELLANEOUS = 0x06;
constexpr uint8_t GC_BIT_MASK = 0x08;
constexpr int GC_REGISTER_COUNT = 9;

struct VgaGraphicsController {
  uint8_t index = 0;
  uint8_t registers[GC_REGISTER_COUNT] = {};
  uint32_t cpuBits = 0;      // the Bit Mask in all four plane bytes: set bits take the CPU byte
  uint32_t readShift = 0;    // 8 x Read Map Select

  void WriteData(uint8_t value) {
    const uint8_t i = index & 0x0F;
    if (i >= GC_REGISTER_COUNT) return;
    registers[i] = value;
    if (i == GC_BIT_MASK) cpuBits = value * 0x01010101u;
    if (i == GC_READ_MAP_SELECT) readShift = 8u * (value & 0x03);
  }
  uint8_t ReadData() const {
    const uint8_t i = index & 0x0F;
    return i < GC_REGISTER_COUNT ? registers[i] : 0xFF;
  }
  bool Alphanumeric() const { return (registers[GC_MISCELLANEOUS] & 0x01) == 0; }
};
