// What the video tests share: a fresh machine for every test, and direct looks into the
// planes that leave the latches and registers alone.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "machine/host_link.h"
#include "machine/logical_clock.h"
#include "machine/machine.h"
#include "machine/ports.h"
#include "video/display_modes.h"

class FreshMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMachine();
    VideoState = {};
  }
  void TearDown() override { SetHostLink(nullptr); }
};

// Pixel (x, y) of a page as the planar layout puts it.
inline uint8_t PagePixel(uint16_t page, int x, int y) {
  const uint16_t offset =
      static_cast<uint16_t>(VideoState.pageOffset[page] + y * VideoState.lineBytes + x / 4);
  return vga.memory.PlaneByte(x % 4, offset);
}

inline void SetPagePixel(uint16_t page, int x, int y, uint8_t value) {
  const uint16_t offset =
      static_cast<uint16_t>(VideoState.pageOffset[page] + y * VideoState.lineBytes + x / 4);
  vga.memory.SetPlaneByte(x % 4, offset, value);
}

inline std::vector<uint32_t> SnapshotPlanes() {
  return std::vector<uint32_t>(std::begin(vga.memory.planes), std::end(vga.memory.planes));
}

// Every byte of every plane that differs from the snapshot, as (plane, offset) pairs.
struct PlaneByteRef {
  int plane;
  uint16_t offset;
  bool operator==(const PlaneByteRef&) const = default;
};
inline std::vector<PlaneByteRef> ChangedBytes(const std::vector<uint32_t>& before) {
  std::vector<PlaneByteRef> changed;
  for (uint32_t o = 0; o < PLANE_BYTES; ++o) {
    for (int p = 0; p < 4; ++p) {
      if (((before[o] ^ vga.memory.planes[o]) >> (8 * p)) & 0xFF) {
        changed.push_back({p, static_cast<uint16_t>(o)});
      }
    }
  }
  return changed;
}

// Fills a page with a pattern that no drawing in the tests uses, so untouched pixels show.
inline void FillPagePattern(uint16_t page) {
  for (int y = 0; y < VideoState.virtualHeight; ++y) {
    for (int x = 0; x < VideoState.lineBytes * 4; ++x) {
      SetPagePixel(page, x, y, static_cast<uint8_t>(200 + (x + 3 * y) % 50));
    }
  }
}

// A host that notes the logical time at which it is told of each frame.
class RetraceRecorder : public HostLink {
 public:
  void Retrace() override { times.push_back(LogicalNow()); }
  std::vector<int64_t> times;
};

// Checks that the planes equal the snapshot with exactly the given pixels of the draw page
// changed to the given colours; reports the first difference.
struct ExpectedPixel {
  int x, y;
  uint8_t colour;
};
inline ::testing::AssertionResult PlanesAreSnapshotWith(const std::vector<uint32_t>& before,
                                                        const std::vector<ExpectedPixel>& pixels) {
  std::vector<uint32_t> expected = before;
  for (const ExpectedPixel& p : pixels) {
    const uint16_t offset =
        static_cast<uint16_t>(VideoState.drawOffset + p.y * VideoState.lineBytes + p.x / 4);
    const uint32_t shift = 8 * (p.x % 4);
    expected[offset] = (expected[offset] & ~(0xFFu << shift)) | uint32_t{p.colour} << shift;
  }
  for (uint32_t o = 0; o < PLANE_BYTES; ++o) {
    if (expected[o] != vga.memory.planes[o]) {
      return ::testing::AssertionFailure() << "offset " << o << ": planes " << std::hex
                                           << vga.memory.planes[o] << ", expected " << expected[o];
    }
  }
  return ::testing::AssertionSuccess();
}
