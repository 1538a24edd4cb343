// The CRT controller (ports 3D4h/3D5h): the display timing, the display size, the row
// stride (Offset), the addressing (byte, word or doubleword) and the start address.
// Registers 00h-07h are write-protected while bit 7 of register 11h is set.
// Left out: the cursor, the line compare (split screen), the preset row scan, the
// exception that lets bit 4 of 07h through the protection, and the address-bit rotation of
// word and doubleword modes (the scan-out simply multiplies the address by 2 or 4).
#pragma once
#include <cstdint>

constexpr uint8_t CRTC_HORIZONTAL_TOTAL = 0x00;
constexpr uint8_t CRTC_HORIZONTAL_DISPLAY_END = 0x01;
constexpr uint8_t CRTC_VERTICAL_TOTAL = 0x06;
constexpr uint8_t CRTC_OVERFLOW = 0x07;
constexpr uint8_t CRTC_MAXIMUM_SCAN_LINE = 0x09;
constexpr uint8_t CRTC_START_ADDRESS_HIGH = 0x0C;
constexpr uint8_t CRTC_START_ADDRESS_LOW = 0x0D;
constexpr uint8_t CRTC_VERTICAL_RETRACE_START = 0x10;
constexpr uint8_t CRTC_VERTICAL_RETRACE_END = 0x11;
constexpr uint8_t CRTC_VERTICAL_DISPLAY_END = 0x12;
constexpr uint8_t CRTC_OFFSET = 0x13;
constexpr uint8_t CRTC_UNDERLINE_LOCATION = 0x14;
constexpr uint8_t CRTC_MODE_CONTROL = 0x17;
constexpr int CRTC_REGISTER_COUNT = 25;
constexpr uint8_t CRTC_PROTECT_BIT = 0x80;  // in register 11h

struct VgaCrtController {
  uint8_t index = 0;
  uint8_t registers[CRTC_REGISTER_COUNT] = {};

  void WriteData(uint8_t value) {
    const uint8_t i = index & 0x1F;
    if (i >= CRTC_REGISTER_COUNT) return;
    if (i <= CRTC_OVERFLOW && (registers[CRTC_VERTICAL_RETRACE_END] & CRTC_PROTECT_BIT)) return;
    registers[i] = value;
  }
  uint8_t ReadData() const {
    const uint8_t i = index & 0x1F;
    return i < CRTC_REGISTER_COUNT ? registers[i] : 0xFF;
  }

  uint16_t StartAddress() const {
    return static_cast<uint16_t>(registers[CRTC_START_ADDRESS_HIGH] << 8 |
                                 registers[CRTC_START_ADDRESS_LOW]);
  }
  // Address units per displayed row: the Offset register counts in pairs.
  uint16_t LineUnits() const { return static_cast<uint16_t>(registers[CRTC_OFFSET] * 2); }
  // The scan-out address of a counter value: doubleword, word or byte addressing.
  int AddressShift() const {
    if (registers[CRTC_UNDERLINE_LOCATION] & 0x40) return 2;
    return (registers[CRTC_MODE_CONTROL] & 0x40) ? 0 : 1;
  }
  int DisplayedCharacters() const { return registers[CRTC_HORIZONTAL_DISPLAY_END] + 1; }
  int ScanLinesPerRow() const { return (registers[CRTC_MAXIMUM_SCAN_LINE] & 0x1F) + 1; }
  // Bits 8 and 9 of a vertical value come from the overflow register.
  int Vertical(uint8_t low, int bit8, int bit9) const {
    const uint8_t overflow = registers[CRTC_OVERFLOW];
    return registers[low] | ((overflow >> bit8) & 1) << 8 | ((overflow >> bit9) & 1) << 9;
  }
  int DisplayedLines() const { return Vertical(CRTC_VERTICAL_DISPLAY_END, 1, 6) + 1; }
  // The registers hold the totals less 2 lines and less 5 character clocks.
  int TotalLines() const { return Vertical(CRTC_VERTICAL_TOTAL, 0, 5) + 2; }
  int RetraceStartLine() const { return Vertical(CRTC_VERTICAL_RETRACE_START, 2, 7); }
  int RetraceEndBits() const { return registers[CRTC_VERTICAL_RETRACE_END] & 0x0F; }
  int TotalCharacters() const { return registers[CRTC_HORIZONTAL_TOTAL] + 5; }
};
