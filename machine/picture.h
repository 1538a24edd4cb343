// The displayed picture: what the VGA sends to the monitor at a retrace, as colour indices
// with the DAC beside them (or, in text mode, the text screen rendered the same way).
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

struct Picture {
  uint16_t width = 0;
  uint16_t height = 0;
  std::vector<uint8_t> pixels;  // width * height colour indices, row-major
  uint8_t dac[256][3] = {};     // 6-bit red, green, blue
};

// A 6-bit DAC component as an 8-bit one: c * 255 / 63, rounded to nearest (screenshots, the
// window and the page all turn the DAC into colours this way).
constexpr uint8_t DacComponentTo8Bit(uint8_t component) {
  return static_cast<uint8_t>((component * 255 + 31) / 63);
}

// Whether two pictures show the same: size, pixels and DAC.
inline bool SamePicture(const Picture& a, const Picture& b) {
  return a.width == b.width && a.height == b.height && a.pixels == b.pixels &&
         std::memcmp(a.dac, b.dac, sizeof a.dac) == 0;
}

// The picture shown at the last retrace: screen width x screen height pixels from the start
// address and panning latched then, with the DAC as it is now.
void RenderDisplayedPicture(Picture& picture);
