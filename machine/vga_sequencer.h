// The sequencer (ports 3C4h/3C5h): the planes a CPU write reaches (Map Mask), how window
// offsets map onto the planes (Memory Mode, chain-4), the reset held while the mode set
// changes the dot clock, and the 8- or 9-dot character clock.
// Left out: the other clocking-mode bits, character map select, and what a real reset does
// to memory refresh; here a held reset only blanks the picture.
#pragma once
#include <cstdint>

constexpr uint8_t SEQ_RESET = 0x00;
constexpr uint8_t SEQ_CLOCKING_MODE = 0x01;
constexpr uint8_t SEQ_MAP_MASK = 0x02;
constexpr uint8_t SEQ_MEMORY_MODE = 0x04;
constexpr int SEQ_REGISTER_COUNT = 5;

// One byte of FFh in the 32-bit word for each plane in the 4-bit set.
constexpr uint32_t ExpandPlaneSet(uint8_t planes) {
  return ((planes & 1) ? 0x000000FFu : 0) | ((planes & 2) ? 0x0000FF00u : 0) |
         ((planes & 4) ? 0x00FF0000u : 0) | ((planes & 8) ? 0xFF000000u : 0);
}

struct VgaSequencer {
  uint8_t index = 0;
  uint8_t registers[SEQ_REGISTER_COUNT] = {};
  uint32_t writePlanes = 0;  // the Map Mask, expanded
  bool chain4 = false;       // Memory Mode bit 3

  void WriteData(uint8_t value) {
    const uint8_t i = index & 0x07;
    if (i >= SEQ_REGISTER_COUNT) return;
    registers[i] = value;
    if (i == SEQ_MAP_MASK) writePlanes = ExpandPlaneSet(value & 0x0F);
    if (i == SEQ_MEMORY_MODE) chain4 = (value & 0x08) != 0;
  }
  uint8_t ReadData() const {
    const uint8_t i = index & 0x07;
    return i < SEQ_REGISTER_COUNT ? registers[i] : 0xFF;
  }
  bool Running() const { return (registers[SEQ_RESET] & 0x03) == 0x03; }
  int DotsPerCharacter() const { return (registers[SEQ_CLOCKING_MODE] & 0x01) ? 8 : 9; }
};
