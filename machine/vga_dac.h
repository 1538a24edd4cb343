// The DAC (ports 3C7h read index, 3C8h write index, 3C9h data): 256 entries of three 6-bit
// components. After an index is set, every three data transfers are the red, green and blue
// of one entry and the index moves on to the next (wrapping after 255). Written components
// wait in a holding register and the entry is stored whole when its blue arrives, so a
// half-written entry still shows, and reads, as it was. 3C8h reads back the write index as
// the transfers have moved it on.
// Left out: the pixel mask (3C6h is taken as FFh), the 8-bit DAC mode, and the read side's
// holding register (a read takes each component straight from the entry).
#pragma once
#include <cstdint>
#include <cstring>

struct VgaDac {
  uint8_t entries[256][3] = {};
  uint8_t writeIndex = 0;
  uint8_t writeStep = 0;
  uint8_t written[3] = {};  // the components of the entry under way
  uint8_t readIndex = 0;
  uint8_t readStep = 0;
  bool lastWasRead = false;  // what 3C7h reads back

  void SetWriteIndex(uint8_t value) {
    writeIndex = value;
    writeStep = 0;
    lastWasRead = false;
  }
  void SetReadIndex(uint8_t value) {
    readIndex = value;
    readStep = 0;
    lastWasRead = true;
  }
  void WriteData(uint8_t value) {
    written[writeStep] = value & 0x3F;
    if (++writeStep == 3) {
      std::memcpy(entries[writeIndex], written, sizeof written);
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
