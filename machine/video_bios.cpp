// The video BIOS calls: mode sets, the 8 x 8 character set and teletype output of a line.
#include "machine/video_bios.h"

#include "machine/bios_mode_registers.h"
#include "machine/bios_palette.h"
#include "machine/bios_text_screen.h"
#include "machine/host_link.h"
#include "machine/machine.h"
#include "machine/ports.h"

namespace {
constexpr VideoBios& bios = machine.videoBios;

void LoadRegisters(const BiosModeRegisters& r) {
  outw(PORT_SEQUENCER_INDEX, 0x0100);  // hold the sequencer while the clock changes
  outb(PORT_MISC_OUTPUT_WRITE, r.miscOutput);
  for (uint8_t i = 1; i < SEQ_REGISTER_COUNT; ++i) {
    outw(PORT_SEQUENCER_INDEX, static_cast<uint16_t>(r.sequencer[i] << 8 | i));
  }
  outw(PORT_SEQUENCER_INDEX, static_cast<uint16_t>(r.sequencer[SEQ_RESET] << 8 | SEQ_RESET));

  outb(PORT_CRTC_INDEX, CRTC_VERTICAL_RETRACE_END);
  outb(PORT_CRTC_DATA, inb(PORT_CRTC_DATA) & ~CRTC_PROTECT_BIT);
  for (uint8_t i = 0; i < CRTC_REGISTER_COUNT; ++i) {
    outw(PORT_CRTC_INDEX, static_cast<uint16_t>(r.crtc[i] << 8 | i));
  }
  for (uint8_t i = 0; i < GC_REGISTER_COUNT; ++i) {
    outw(PORT_GRAPHICS_INDEX, static_cast<uint16_t>(r.graphics[i] << 8 | i));
  }
  // The BIOS resets the flip-flop itself: a read of 3DAh here would move the logical clock.
  vga.attribute.ResetFlipFlop();
  for (uint8_t i = 0; i < ATTR_REGISTER_COUNT; ++i) {
    outb(PORT_ATTRIBUTE, i);
    outb(PORT_ATTRIBUTE, r.attribute[i]);
  }
  outb(PORT_ATTRIBUTE, 0x20);  // palette address source: the screen on
}

void FillMemory(uint32_t word) {
  for (uint32_t& w : vga.memory.planes) w = word;
}

void ScrollTextUp() {
  for (int cell = 0; cell < TEXT_COLUMNS * (TEXT_ROWS - 1); ++cell) {
    vga.memory.planes[TextCellOffset(cell)] =
        vga.memory.planes[TextCellOffset(cell + TEXT_COLUMNS)];
  }
  for (int cell = TEXT_COLUMNS * (TEXT_ROWS - 1); cell < TEXT_COLUMNS * TEXT_ROWS; ++cell) {
    vga.memory.SetPlaneByte(0, TextCellOffset(cell), TEXT_BLANK);
    vga.memory.SetPlaneByte(1, TextCellOffset(cell), TEXT_ATTRIBUTE_NORMAL);
  }
}

void NewLine() {
  bios.cursorColumn = 0;
  if (++bios.cursorRow == TEXT_ROWS) {
    ScrollTextUp();
    bios.cursorRow = TEXT_ROWS - 1;
  }
}
}  // namespace

void BiosSetMode(uint8_t mode) {
  const BiosModeRegisters* registers = FindBiosModeRegisters(mode);
  if (!registers) return;  // a mode this BIOS does not offer: nothing changes
  LoadRegisters(*registers);
  bios.mode = mode;
  if (mode == BIOS_MODE_320X200_256) {
    DefaultPalette256(vga.dac.entries);
    FillMemory(0);
  } else {
    DefaultPaletteEga(vga.dac.entries);
    FillMemory(mode == BIOS_MODE_TEXT_80X25 ? (TEXT_ATTRIBUTE_NORMAL << 8 | TEXT_BLANK) : 0);
  }
  bios.cursorRow = 0;
  bios.cursorColumn = 0;
}

void BiosPrintLine(const char* text) {
  if (bios.mode == BIOS_MODE_TEXT_80X25) {
    for (const char* c = text; *c; ++c) {
      // Teletype output keeps the attribute already in the cell.
      vga.memory.SetPlaneByte(0, TextCellOffset(bios.cursorRow * TEXT_COLUMNS + bios.cursorColumn),
                              static_cast<uint8_t>(*c));
      if (++bios.cursorColumn == TEXT_COLUMNS) NewLine();
    }
    NewLine();
  }
  Host().PrintLine(text);
}
