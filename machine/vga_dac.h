// The DAC (ports 3C7h read index, 3C8h write index, 3C9h data): 256 entries of three 6-bit
// components. After an index is set, every three data transfers are the red, green and blue
// of one entry and the index moves on to the next (wrapping after 255).
// Left out: the pixel mask (3C6h is taken as FFh) and the 8-bit DAC mode.
#pragma once
#include <cstdint>

struct VgaDac {
  uint8_t entries[256][3] = {};
  uint8_t writeIndex = 0;
  uint8_t writeStep = 0;
  uint8_t readIndex = 0;
  uint8_t readStep = 0;
  uint8_t lastIndexWritten = 0;  // what 3C8h reads back
  bool lastWasRead = false;      // what 3C7h reads back

  void SetWriteIndex(uint8_t value) {
    writeIndex = value;
    writeStep = 0;
    lastIndexWritten = value;
    lastWasRead = false;
  }
  void SetReadIndex(uint8_t value) {
    readIndex = value;
    readStep = 0;
    lastWasRead = true;
  }
  void WriteData(uint8_t value) {
    entries[writeIndex][writeStep] = value & 0x3F;
    if (++writeStep == 3) {
      writeStep = 0;
      ++writeIndex;
    }
  }
  uint8_t ReadData() {
    const uint8_t value = entries[readIndex][readStep];
    if (++readStep == 3) {
      readStep = 0;
      ++readIndex;
    }
    return value;
  }
  // 3C7h read: 3 after a read index was set, 0 after a write index.
  uint8_t State() const { return lastWasRead ? 0x03 : 0x00; }
};
