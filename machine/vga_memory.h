// Video memory: four planes of 64 KB behind the A000h window, and the four latches.
// The four plane bytes of one offset sit side by side in one 32-bit word (byte p of the word
// is plane p), so a latch load is one word read and a latch store one word write.
// Left out: memory beyond 256 KB, and the odd/even and chain-2 addressing of text modes
// (the BIOS text screen is kept in planes 0 and 1 at even offsets, see video_bios.cpp).
#pragma once
#include <cstdint>

constexpr uint32_t PLANE_BYTES = 65536;

struct VgaMemory {
  uint32_t planes[PLANE_BYTES] = {};
  uint32_t latches = 0;

  uint8_t PlaneByte(int plane, uint16_t offset) const {
    return static_cast<uint8_t>(planes[offset] >> (8 * plane));
  }
  void SetPlaneByte(int plane, uint16_t offset, uint8_t value) {
    const uint32_t shift = 8 * plane;
    planes[offset] = (planes[offset] & ~(0xFFu << shift)) | (uint32_t{value} << shift);
  }
};
