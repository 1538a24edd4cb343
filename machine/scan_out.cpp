// The scan-out: the picture the adapter sends to the monitor, from the start address latched
// at the last retrace and the panning latched as the frame after it began, in whichever of
// its three ways the registers say (text, 16-colour planar, 256-colour). A Doubled mode's
// repeated rows appear once, and a text screen is drawn with the 8 x 8 character set.
// Left out: the cursor, the border, blinking, and the split screen.
//
// The frames the game shows take one of two fast paths (ChosenScanOutPath):
// - 256 colours, a panning that moves no pixel (0, or 1, half a pixel) and byte addressing,
//   as in mode 4 and every mode of the library's table: each row a copy of plane bytes;
// - a text screen, whatever its registers: the cells read as the general loop reads them,
//   each glyph row's eight pixels made at once.
// Everything else (a panned window, word or doubleword addressing as in mode 13h, 16 colours)
// takes the general loops, which the fast paths must equal byte for byte
// (tests/machine/scan_out_test.cpp holds them to it).
#include "machine/scan_out.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "machine/bios_text_screen.h"
#include "machine/picture.h"
#include "machine/ports.h"
#include "machine/video_bios.h"

namespace {
uint16_t Address(uint32_t counter, int shift) {
  return static_cast<uint16_t>(counter << shift);
}

void Size(Picture& picture, int width, int height) {
  picture.width = static_cast<uint16_t>(width);
  picture.height = static_cast<uint16_t>(height);
  picture.pixels.assign(static_cast<std::size_t>(width) * height, 0);
}

// The DAC as it is, for the graphics modes.
void CopyDac(Picture& picture) { std::memcpy(picture.dac, vga.dac.entries, sizeof picture.dac); }

void ScanOut256(Picture& picture) {
  const int width = vga.crtc.DisplayedCharacters() * 4;
  const int height = vga.crtc.DisplayedLines() / vga.crtc.ScanLinesPerRow();
  Size(picture, width, height);
  const int panning = PanningPixels(vga.shownPanning, true);
  const int shift = vga.crtc.AddressShift();
  const uint32_t lineUnits = vga.crtc.LineUnits();
  uint8_t* out = picture.pixels.data();
  for (int sy = 0; sy < height; ++sy) {
    const uint32_t row = vga.shownStartAddress + sy * lineUnits;
    for (int sx = 0; sx < width; ++sx) {
      const int x = sx + panning;
      *out++ = vga.memory.PlaneByte(x % 4, Address(row + x / 4, shift));
    }
  }
  for (int e = 0; e < 256; ++e) {
    for (int c = 0; c < 3; ++c) picture.dac[e][c] = vga.dac.entries[e][c];
  }
}

void ScanOut16(Picture& picture) {
  const int width = vga.crtc.DisplayedCharacters() * 8;
  const int height = vga.crtc.DisplayedLines() / vga.crtc.ScanLinesPerRow();
  Size(picture, width, height);
  const int panning = PanningPixels(vga.shownPanning, false);
  const int shift = vga.crtc.AddressShift();
  const uint32_t lineUnits = vga.crtc.LineUnits();
  uint8_t* out = picture.pixels.data();
  for (int sy = 0; sy < height; ++sy) {
    const uint32_t row = vga.shownStartAddress + sy * lineUnits;
    for (int sx = 0; sx < width; ++sx) {
      const int x = sx + panning;
      const uint32_t planes = vga.memory.planes[Address(row + x / 8, shift)];
      const int bit = 7 - x % 8;
      int colour = 0;
      for (int p = 0; p < 4; ++p) colour |= ((planes >> (8 * p + bit)) & 1) << p;
      *out++ = vga.attribute.registers[colour] & 0x3F;
    }
  }
  for (int e = 0; e < 256; ++e) {
    for (int c = 0; c < 3; ++c) picture.dac[e][c] = vga.dac.entries[e][c];
  }
}

// Text cells become pixels of the cell's 4-bit colours; entries 0-15 of the picture's DAC
// are the colours the attribute palette gives them.
void ScanOutText(Picture& picture) {
  const int columns = vga.crtc.DisplayedCharacters();
  const int rows = vga.crtc.DisplayedLines() / vga.crtc.ScanLinesPerRow();
  Size(picture, columns * 8, rows * 8);
  const int shift = vga.crtc.AddressShift();
  const uint32_t lineUnits = vga.crtc.LineUnits();
  const uint8_t* low = BiosCharacterSet(3);
  const uint8_t* high = BiosCharacterSet(4);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const uint16_t at = Address(vga.shownStartAddress + row * lineUnits + column, shift);
      const uint8_t code = vga.memory.PlaneByte(0, at);
      const uint8_t attribute = vga.memory.PlaneByte(1, at);
      const uint8_t* glyph = ((code & 0x80) ? high : low) + 8 * (code & 0x7F);
      const uint8_t foreground = attribute & 0x0F;
      const uint8_t background = (attribute >> 4) & 0x07;
      for (int r = 0; r < 8; ++r) {
        uint8_t* out = &picture.pixels[(row * 8 + r) * picture.width + column * 8];
        for (int c = 0; c < 8; ++c) out[c] = (glyph[r] & (0x80 >> c)) ? foreground : background;
      }
    }
  }
  for (int e = 0; e < 256; ++e) {
    for (int c = 0; c < 3; ++c) {
      picture.dac[e][c] = e < 16 ? vga.dac.entries[vga.attribute.registers[e] & 0x3F][c] : 0;
    }
  }
}

// The fast paths. Each writes every pixel of the picture, so a picture of the same size is
// not cleared first.
void Resize(Picture& picture, int width, int height) {
  picture.width = static_cast<uint16_t>(width);
  picture.height = static_cast<uint16_t>(height);
  picture.pixels.resize(static_cast<std::size_t>(width) * height);
}

// With no panning and byte addressing, pixel x of a row starting at counter `row` is plane
// x mod 4 of offset row + x / 4: in the model's layout, where the four plane bytes of an
// offset sit side by side, byte 4 * row + x. So a row is one run of bytes, unless its
// offsets wrap past 64 KB; such a row takes the general loop's pixels. Where the rows lie
// one after the other (the Offset is the displayed width, as in every mode the library
// sets) the runs are copied together.
void ScanOut256Runs(Picture& picture) {
  const int width = vga.crtc.DisplayedCharacters() * 4;
  const int height = vga.crtc.DisplayedLines() / vga.crtc.ScanLinesPerRow();
  Resize(picture, width, height);
  const uint32_t lineUnits = vga.crtc.LineUnits();
  const auto* bytes = reinterpret_cast<const uint8_t*>(vga.memory.planes);
  uint8_t* out = picture.pixels.data();
  const bool adjoining = lineUnits * 4 == static_cast<uint32_t>(width);
  int sy = 0;
  while (sy < height) {
    const uint16_t row = Address(vga.shownStartAddress + sy * lineUnits, 0);
    const int unitsLeft = static_cast<int>(PLANE_BYTES) - row;
    // The rows from sy that fit whole before the end of the planes.
    const int rows = adjoining ? std::min(height - sy, unitsLeft / (width / 4))
                               : (row + width / 4 <= static_cast<int>(PLANE_BYTES) ? 1 : 0);
    if (rows > 0) [[likely]] {
      const std::size_t length = static_cast<std::size_t>(rows) * width;
      std::memcpy(out, bytes + 4 * std::size_t{row}, length);
      out += length;
      sy += rows;
      continue;
    }
    for (int x = 0; x < width; ++x) *out++ = vga.memory.PlaneByte(x % 4, Address(row + x / 4, 0));
    ++sy;
  }
  CopyDac(picture);
}

// Byte c of entry b is FFh where bit 7 - c of b is set: a glyph row's eight pixels as a mask,
// in the order they lie in memory.
struct GlyphRowMasks {
  uint64_t mask[256];
  constexpr GlyphRowMasks() : mask() {
    for (int b = 0; b < 256; ++b) {
      for (int c = 0; c < 8; ++c) {
        if (b & (0x80 >> c)) mask[b] |= uint64_t{0xFF} << (8 * c);
      }
    }
  }
};
constexpr GlyphRowMasks GLYPH_ROW_MASKS;

// The cells as the general loop addresses them, each glyph row's eight pixels at once.
void ScanOutTextRows(Picture& picture) {
  static_assert(std::endian::native == std::endian::little, "pixel c is byte c of the mask");
  const int columns = vga.crtc.DisplayedCharacters();
  const int rows = vga.crtc.DisplayedLines() / vga.crtc.ScanLinesPerRow();
  Resize(picture, columns * 8, rows * 8);
  const int shift = vga.crtc.AddressShift();
  const uint32_t lineUnits = vga.crtc.LineUnits();
  const uint8_t* low = BiosCharacterSet(3);
  const uint8_t* high = BiosCharacterSet(4);
  const std::size_t width = picture.width;
  for (int row = 0; row < rows; ++row) {
    uint8_t* cellTop = picture.pixels.data() + row * 8 * width;
    for (int column = 0; column < columns; ++column, cellTop += 8) {
      const uint16_t at = Address(vga.shownStartAddress + row * lineUnits + column, shift);
      const uint8_t code = vga.memory.PlaneByte(0, at);
      const uint8_t attribute = vga.memory.PlaneByte(1, at);
      const uint8_t* glyph = ((code & 0x80) ? high : low) + 8 * (code & 0x7F);
      const uint64_t foreground = (attribute & 0x0F) * 0x0101010101010101u;
      const uint64_t background = ((attribute >> 4) & 0x07) * 0x0101010101010101u;
      for (int r = 0; r < 8; ++r) {
        const uint64_t mask = GLYPH_ROW_MASKS.mask[glyph[r]];
        const uint64_t eight = (foreground & mask) | (background & ~mask);
        std::memcpy(cellTop + r * width, &eight, sizeof eight);
      }
    }
  }
  for (int e = 0; e < 256; ++e) {
    for (int c = 0; c < 3; ++c) {
      picture.dac[e][c] = e < 16 ? vga.dac.entries[vga.attribute.registers[e] & 0x3F][c] : 0;
    }
  }
}

// A sequencer held in reset sends nothing: the picture keeps its size and goes black.
void BlankWhileInReset(Picture& picture) {
  if (!vga.sequencer.Running()) picture.pixels.assign(picture.pixels.size(), 0);
}
}  // namespace

ScanOutPath ChosenScanOutPath() {
  if (vga.graphics.Alphanumeric()) return ScanOutPath::TextRows;
  // Mode 4 and every other unpanned 256-colour mode with byte addressing.
  const bool unpanned = PanningPixels(vga.shownPanning, true) == 0;
  if (vga.attribute.TwoFiftySixColours() && unpanned && vga.crtc.AddressShift() == 0) {
    return ScanOutPath::Runs256;
  }
  return ScanOutPath::General;
}

void RenderDisplayedPicture(Picture& picture) {
  switch (ChosenScanOutPath()) {
    case ScanOutPath::TextRows: ScanOutTextRows(picture); break;
    case ScanOutPath::Runs256: ScanOut256Runs(picture); break;
    case ScanOutPath::General: RenderDisplayedPictureInGeneral(picture); return;
  }
  BlankWhileInReset(picture);
}

void RenderDisplayedPictureInGeneral(Picture& picture) {
  if (vga.graphics.Alphanumeric()) {
    ScanOutText(picture);
  } else if (vga.attribute.TwoFiftySixColours()) {
    ScanOut256(picture);
  } else {
    ScanOut16(picture);
  }
  BlankWhileInReset(picture);
}
