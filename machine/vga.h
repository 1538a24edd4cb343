// The software VGA, block by block. The program reaches it as the original reached the real
// one, through port output and input and byte reads and writes in the A000h window
// (machine/ports.h). Memory and register operations are inline so that the library's loops
// cost a few word operations per byte; the retrace (Input Status 1) and the scan-out live in
// their own files.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "machine/non_zero_bytes.h"
#include "machine/vga_attribute_controller.h"
#include "machine/vga_crt_controller.h"
#include "machine/vga_dac.h"
#include "machine/vga_graphics_controller.h"
#include "machine/vga_memory.h"
#include "machine/vga_sequencer.h"
#include "machine/vga_timing.h"

constexpr uint16_t PORT_ATTRIBUTE = 0x3C0;
constexpr uint16_t PORT_ATTRIBUTE_READ = 0x3C1;
constexpr uint16_t PORT_MISC_OUTPUT_WRITE = 0x3C2;
constexpr uint16_t PORT_SEQUENCER_INDEX = 0x3C4;
constexpr uint16_t PORT_SEQUENCER_DATA = 0x3C5;
constexpr uint16_t PORT_DAC_READ_INDEX = 0x3C7;
constexpr uint16_t PORT_DAC_WRITE_INDEX = 0x3C8;
constexpr uint16_t PORT_DAC_DATA = 0x3C9;
constexpr uint16_t PORT_MISC_OUTPUT_READ = 0x3CC;
constexpr uint16_t PORT_GRAPHICS_INDEX = 0x3CE;
constexpr uint16_t PORT_GRAPHICS_DATA = 0x3CF;
constexpr uint16_t PORT_CRTC_INDEX = 0x3D4;
constexpr uint16_t PORT_CRTC_DATA = 0x3D5;
constexpr uint16_t PORT_INPUT_STATUS_1 = 0x3DA;

constexpr uint8_t STATUS_VERTICAL_RETRACE = 0x08;
constexpr uint8_t STATUS_DISPLAY_DISABLED = 0x01;

struct Vga {
  VgaMemory memory;
  VgaSequencer sequencer;
  VgaGraphicsController graphics;
  VgaCrtController crtc;
  VgaAttributeController attribute;
  VgaDac dac;
  uint8_t miscOutput = 0;

  // What the scan-out shows. The start address is taken at the start of each retrace and the
  // pixel panning as the next frame begins (its line 0), so a panning written in the retrace
  // is shown with the start address written before it. Between the two, in the blanking,
  // they belong to different frames.
  uint16_t shownStartAddress = 0;
  uint8_t shownPanning = 0;
  uint64_t retraceCount = 0;

  uint8_t Read(uint16_t offset) {
    if (sequencer.chain4) [[unlikely]] {
      memory.latches = memory.planes[offset & 0xFFFC];
      return static_cast<uint8_t>(memory.latches >> (8 * (offset & 3)));
    }
    memory.latches = memory.planes[offset];
    return static_cast<uint8_t>(memory.latches >> graphics.readShift);
  }

  // Write mode 0: in every enabled plane, the bits the Bit Mask selects come from the CPU
  // byte and the others from that plane's latch. The branches test registers that stay put
  // through a library loop, so the compiler can take them out of it.
  void Write(uint16_t offset, uint8_t value) {
    if (sequencer.chain4) [[unlikely]] {
      Store(offset & 0xFFFC, value, sequencer.writePlanes & (0xFFu << (8 * (offset & 3))));
    } else if (sequencer.writePlanes == 0xFFFFFFFFu) {
      memory.planes[offset] = Data(value);
    } else {
      Store(offset, value, sequencer.writePlanes);
    }
  }
  uint32_t Data(uint8_t value) const {
    return (value * 0x01010101u & graphics.cpuBits) | (memory.latches & ~graphics.cpuBits);
  }
  void Store(uint16_t at, uint8_t value, uint32_t planes) {
    uint32_t& word = memory.planes[at];
    word = (word & ~planes) | (Data(value) & planes);
  }

  // `count` latch moves as a string move makes them: for i = 0, 1, ..., a read at from + i
  // (loading the latches) and a write of the byte read at to + i, offsets wrapping at 64 KB.
  // With all four planes enabled and the Bit Mask 00h each write stores the latches whole,
  // so a range that neither wraps nor runs into bytes it has yet to read is a move of plane
  // words; the latches end as the last read left them.
  void LatchCopy(uint16_t from, uint16_t to, uint32_t count) {
    const bool wholeWords =
        !sequencer.chain4 && sequencer.writePlanes == 0xFFFFFFFFu && graphics.cpuBits == 0;
    const bool wraps = from + count > PLANE_BYTES || to + count > PLANE_BYTES;
    const bool readsItsOwnWrites = to > from && to < from + count;
    if (count != 0 && wholeWords && !wraps && !readsItsOwnWrites) {
      memory.latches = memory.planes[from + count - 1];
      std::memmove(&memory.planes[to], &memory.planes[from], count * sizeof(uint32_t));
      return;
    }
    for (uint32_t i = 0; i < count; ++i) {
      Write(static_cast<uint16_t>(to + i), Read(static_cast<uint16_t>(from + i)));
    }
  }

  // Write for a run of writes in the unchained layout between which no register changes and
  // no read comes: the Map Mask, Bit Mask and latches are taken once, so each write is a few
  // word operations on locals the stores cannot touch.
  struct RunWriter {
    uint32_t* planes;
    uint32_t enabled;    // the Map Mask, expanded
    uint32_t cpuBits;    // the Bit Mask in all four plane bytes
    uint32_t latchBits;  // the latches where the Bit Mask is clear

    template <bool skipZero>
    void WriteRun(uint16_t offset, const uint8_t* source, int step, int count) const {
      for (int j = 0; j < count; ++j, source += step) {
        if (!skipZero || *source != 0) Store(static_cast<uint16_t>(offset + j), *source, enabled);
      }
    }
    void Store(uint16_t offset, uint8_t value, uint32_t mask) const {
      uint32_t& word = planes[offset];
      const uint32_t data = (value * 0x01010101u & cpuBits) | latchBits;
      word = (word & ~mask) | (data & mask);
    }
  };
  // The four one-plane passes of a blit row at once, for the unchained layout with the Bit
  // Mask FFh, where every write stores its CPU byte whole into the one plane enabled. Pixel
  // column c of a row starting at plane `firstPlane` of offset `row` is plane
  // (firstPlane + c) mod 4 of offset row + (firstPlane + c) / 4: in the model's layout, where
  // the four plane bytes of an offset sit side by side, the next byte along. So a row of
  // pixels is one run of consecutive bytes, unless its offsets wrap at 64 KB.
  struct PixelRowWriter {
    uint8_t* bytes;  // plane 0's byte of word 0

    // With skipZero a source byte 0 is not written.
    template <bool skipZero>
    static void CopyRun(uint8_t* to, const uint8_t* source, int width) {
      if constexpr (skipZero) {
        CopyNonZeroBytes(to, source, width);
      } else {
        CopyRowBytes(to, source, width);
      }
    }
    template <bool skipZero>
    void WriteRow(uint16_t row, int firstPlane, const uint8_t* source, int width) const {
      if (width <= 0) return;
      if (row + (firstPlane + width - 1) / 4 < static_cast<int>(PLANE_BYTES)) [[likely]] {
        CopyRun<skipZero>(bytes + 4 * row + firstPlane, source, width);
        return;
      }
      for (int c = 0; c < width; ++c) {
        const int column = firstPlane + c;
        if (skipZero && source[c] == 0) continue;
        bytes[4 * static_cast<uint16_t>(row + column / 4) + column % 4] = source[c];
      }
    }
    // `height` rows, each `stride` image bytes after the last and `lineBytes` offsets below
    // it. When none of them reaches past 64 KB they are runs at one distance from each other.
    template <bool skipZero>
    void WriteRows(uint16_t start, int firstPlane, const uint8_t* image, int stride, int width,
                   int height, uint16_t lineBytes) const {
      if (width <= 0 || height <= 0) return;
      const uint32_t last =
          start + static_cast<uint32_t>(height - 1) * lineBytes + (firstPlane + width - 1) / 4;
      if (last < PLANE_BYTES) [[likely]] {
        CopyRows<skipZero>(bytes + 4 * std::size_t{start} + firstPlane,
                           4 * std::ptrdiff_t{lineBytes}, image, stride, width, height);
        return;
      }
      for (int r = 0; r < height; ++r) {
        WriteRow<skipZero>(static_cast<uint16_t>(start + r * lineBytes), firstPlane,
                           image + r * stride, width);
      }
    }
  };
  // Whether each write stores its CPU byte whole into the planes the Map Mask enables.
  bool WritesWholeCpuBytes() const {
    return !sequencer.chain4 && graphics.cpuBits == 0xFFFFFFFFu;
  }
  // Only while WritesWholeCpuBytes().
  PixelRowWriter RowWriter() {
    static_assert(std::endian::native == std::endian::little, "plane p is byte p in memory");
    return {reinterpret_cast<uint8_t*>(memory.planes)};
  }
  // Only for the unchained layout (chain-4 off).
  RunWriter Writer() {
    return {memory.planes, sequencer.writePlanes, graphics.cpuBits,
            memory.latches & ~graphics.cpuBits};
  }

  void Out(uint16_t port, uint8_t value) {
    switch (port) {
      case PORT_SEQUENCER_INDEX: sequencer.index = value; break;
      case PORT_SEQUENCER_DATA: sequencer.WriteData(value); break;
      case PORT_GRAPHICS_INDEX: graphics.index = value; break;
      case PORT_GRAPHICS_DATA: graphics.WriteData(value); break;
      case PORT_CRTC_INDEX: crtc.index = value; break;
      case PORT_CRTC_DATA: crtc.WriteData(value); break;
      case PORT_ATTRIBUTE: attribute.Write(value); break;
      case PORT_MISC_OUTPUT_WRITE: miscOutput = value; break;
      case PORT_DAC_READ_INDEX: dac.SetReadIndex(value); break;
      case PORT_DAC_WRITE_INDEX: dac.SetWriteIndex(value); break;
      case PORT_DAC_DATA: dac.WriteData(value); break;
      default: break;  // no device answers
    }
  }

  uint8_t In(uint16_t port) {
    switch (port) {
      case PORT_SEQUENCER_INDEX: return sequencer.index;
      case PORT_SEQUENCER_DATA: return sequencer.ReadData();
      case PORT_GRAPHICS_INDEX: return graphics.index;
      case PORT_GRAPHICS_DATA: return graphics.ReadData();
      case PORT_CRTC_INDEX: return crtc.index;
      case PORT_CRTC_DATA: return crtc.ReadData();
      case PORT_ATTRIBUTE: return attribute.index;
      case PORT_ATTRIBUTE_READ: return attribute.ReadData();
      case PORT_MISC_OUTPUT_READ: return miscOutput;
      case PORT_DAC_READ_INDEX: return dac.State();
      case PORT_DAC_WRITE_INDEX: return dac.writeIndex;
      case PORT_DAC_DATA: return dac.ReadData();
      case PORT_INPUT_STATUS_1: return ReadInputStatus1();
      default: return 0xFF;  // an empty bus
    }
  }

  DisplayTiming Timing() const { return DisplayTiming::FromRegisters(miscOutput, sequencer, crtc); }

  // Input Status 1: bit 3 while in vertical retrace. A read resets the attribute flip-flop
  // and moves the logical clock so that a busy wait ends: outside a retrace to the start of
  // the next one, inside a retrace to the start of the next line (vga_retrace.cpp).
  uint8_t ReadInputStatus1();
  // Every retrace start and frame start in [from, to), in order. At a retrace start the start
  // address is taken and the retrace counted; at a frame start (line 0, where its display
  // begins) the panning is taken and the host is told that the frame's picture is there.
  // Each happens as the clock moves on from its time, so registers written at that very time
  // are in time for it: a wait's status read moves the clock to the start of the retrace
  // before the library writes the start address.
  void PassFrameEvents(int64_t from, int64_t to);
};
