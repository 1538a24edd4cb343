// The attribute controller (port 3C0h for index and data alike, 3C1h to read): the 16
// palette registers that turn 4-bit colours into DAC indices, the mode control (text,
// 16-colour or 256-colour), and the horizontal pixel panning. One flip-flop decides whether
// a write to 3C0h is an index or data; a read of Input Status 1 (3DAh) sets it to index.
// Left out: blinking, the overscan colour, colour plane enable, colour select, and the
// palette address source bit (the picture is always shown).
#pragma once
#include <cstdint>

constexpr uint8_t ATTR_MODE_CONTROL = 0x10;
constexpr uint8_t ATTR_PIXEL_PANNING = 0x13;
constexpr int ATTR_REGISTER_COUNT = 21;

struct VgaAttributeController {
  uint8_t index = 0;
  bool dataNext = false;  // the flip-flop: the next write to 3C0h is data
  uint8_t registers[ATTR_REGISTER_COUNT] = {};

  void Write(uint8_t value) {
    if (!dataNext) {
      index = value & 0x1F;
    } else if (index < ATTR_REGISTER_COUNT) {
      registers[index] = value;
    }
    dataNext = !dataNext;
  }
  uint8_t ReadData() const { return index < ATTR_REGISTER_COUNT ? registers[index] : 0xFF; }
  void ResetFlipFlop() { dataNext = false; }
  bool TwoFiftySixColours() const { return (registers[ATTR_MODE_CONTROL] & 0x40) != 0; }
};

// The pixels a panning value shifts by: half the value in 256-colour modes (0, 2, 4, 6),
// the value itself in 16-colour modes.
inline int PanningPixels(uint8_t value, bool twoFiftySixColours) {
  return twoFiftySixColours ? (value & 0x07) >> 1 : (value & 0x07);
}
