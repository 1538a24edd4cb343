// The scan-out: the picture the adapter sends to the monitor, from the start address latched
// at the last retrace and the panning latched as the frame after it began, in whichever of
// its three ways the registers say (text, 16-colour planar, 256-colour). A Doubled mode's
// repeated rows appear once, and a text screen is drawn with the 8 x 8 character set.
// Left out: the cursor, the border, blinking, and the split screen.
#include <cstddef>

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
}  // namespace

void RenderDisplayedPicture(Picture& picture) {
  if (vga.graphics.Alphanumeric()) {
    ScanOutText(picture);
  } else if (vga.attribute.TwoFiftySixColours()) {
    ScanOut256(picture);
  } else {
    ScanOut16(picture);
  }
  // A sequencer held in reset sends nothing: the picture keeps its size and goes black.
  if (!vga.sequencer.Running()) picture.pixels.assign(picture.pixels.size(), 0);
}
