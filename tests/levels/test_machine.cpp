// The machine set up for the screen tests.
#include "tests/levels/test_machine.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>

#include "video/dac.h"

namespace {

KeyScheduleHost idleHost;

}  // namespace

void StartTestMachine() {
  StartInProcessMachine(&idleHost);
  UseSolidFont();
}

void StopTestMachine() { StopInProcessMachine(); }

void WritePaletteFile(const char* fileName, uint8_t marked, uint8_t marker) {
  std::array<uint8_t, 1048> bytes{};
  for (int k = 0; k < 256; ++k) {
    const auto value = static_cast<uint8_t>(k == marked ? marker : k);
    // Entry k starts at byte 24 + 4 * k, so entry 255 fills bytes 1044 to 1046, and its fourth
    // byte, 1047, stays zero and is the last of the 1048.
    bytes[24 + 4 * k] = value;
    bytes[25 + 4 * k] = value;
    bytes[26 + 4 * k] = value;
  }
  FILE* file = std::fopen(fileName, "wb");
  // A failed ASSERT leaves only this function; the calling test runs on unless it checks for it.
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::fclose(file);
}

DacEntry DacAt(uint16_t index) {
  DacEntry entry{};
  GetDacColour(index, entry.red, entry.green, entry.blue);
  return entry;
}
