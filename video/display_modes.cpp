// Mode set-up, the draw and shown page, the window and the retrace wait.
#include "video/display_modes.h"

#include "machine/ports.h"
#include "machine/video_bios.h"
#include "video/mode_table.h"

namespace {
// Sets up an unchained 256-colour mode and keeps the page and window state that drawing relies on.
// OpenModeSized checks the request, programs the registers and fills VideoState; later page calls
// check their number against pageCount and look up its plane offset. Drawing follows drawOffset,
// while ShowPage and ScrollWindow move the displayed start address and return only once a retrace
// has begun.
bool InRetrace() { return (inb(PORT_INPUT_STATUS_1) & STATUS_VERTICAL_RETRACE) != 0; }

// Writes the start address outside a retrace and returns once the next retrace, which
// puts it in force, has begun.
void SetStartAddress(uint16_t start) {
  while (InRetrace()) {
  }
  outw(PORT_CRTC_INDEX, static_cast<uint16_t>((start & 0xFF) << 8 | CRTC_START_ADDRESS_LOW));
  outw(PORT_CRTC_INDEX, static_cast<uint16_t>((start & 0xFF00) | CRTC_START_ADDRESS_HIGH));
  while (!InRetrace()) {
  }
}

bool Acceptable(uint16_t mode, uint16_t width, uint16_t height, uint16_t pages) {
  if (mode >= MODE_COUNT) return false;
  const ModeRecord& r = ModeTable[mode];
  if (pages == 0 || pages > r.maxPages) return false;
  if (width < r.screenWidth || width > r.maxVirtualWidth) return false;
  if (height < r.screenHeight || height > r.maxVirtualHeight) return false;
  // One byte address holds four pixels, one per plane, so all pages together must fit the 65536
  // addresses: 320 x 200 with 4 pages takes 80 * 4 * 200 = 64000.
  return uint32_t{width} / 4 * pages * height <= 65536;
}
}  // namespace

int16_t OpenModeSized(uint16_t mode, uint16_t width, uint16_t height, uint16_t pages) {
  // Rounds down to a multiple of 8, since the CRTC offset register below is given width / 8: 325
  // becomes 320.
  width &= ~7u;
  if (!Acceptable(mode, width, height, pages)) return 0;
  const ModeRecord& r = ModeTable[mode];

  BiosSetMode(BIOS_MODE_320X200_256);
  outw(PORT_SEQUENCER_INDEX, 0x0604);  // Memory Mode: chain-4 and odd/even off
  outw(PORT_SEQUENCER_INDEX, 0x0100);  // synchronous reset while the clock changes
  outb(PORT_MISC_OUTPUT_WRITE, r.miscOutput);
  outw(PORT_SEQUENCER_INDEX, 0x0300);
  outb(PORT_CRTC_INDEX, CRTC_VERTICAL_RETRACE_END);
  // Registers 00h-07h ignore most writes while the protect bit is set, so it is cleared before the
  // timing lists go out.
  outb(PORT_CRTC_DATA, inb(PORT_CRTC_DATA) & ~CRTC_PROTECT_BIT);
  for (const CrtcList& list : r.crtcLists) {
    for (const CrtcPair& pair : list) {
      outw(PORT_CRTC_INDEX, static_cast<uint16_t>(pair.value << 8 | pair.index));
    }
  }

  VideoState.shownPage = 0;
  VideoState.drawPage = 0;
  VideoState.drawOffset = 0;
  VideoState.windowOffset = 0;
  VideoState.maxWindowX = width - r.screenWidth;
  VideoState.maxWindowY = height - r.screenHeight;
  VideoState.lineBytes = width / 4;
  outw(PORT_CRTC_INDEX, static_cast<uint16_t>((width / 8) << 8 | CRTC_OFFSET));

  VideoState.virtualHeight = height;
  VideoState.pageBytes = uint32_t{VideoState.lineBytes} * height;
  VideoState.pageCount = pages;
  for (uint16_t k = 0; k < 4; ++k) {
    // At 320 x 200 a page is 16000 bytes, so four pages start at 0, 16000, 32000 and 48000.
    VideoState.pageOffset[k] = k < pages ? static_cast<uint16_t>(k * VideoState.pageBytes) : 0;
  }

  // Map Mask 0Fh lets each write reach all four planes, so one pass clears every page and any
  // memory beyond them.
  outw(PORT_SEQUENCER_INDEX, 0x0F02);
  for (uint32_t offset = 0; offset < PLANE_BYTES; offset += 2) {
    WriteVideoMemoryWord(static_cast<uint16_t>(offset), 0);
  }

  VideoState.lowFont = BIOS_LOW_FONT;
  VideoState.highFont = BIOS_HIGH_FONT;
  return -1;
}

int16_t OpenMode(uint16_t mode) {
  if (mode >= MODE_COUNT) return 0;
  const ModeRecord& r = ModeTable[mode];
  return OpenModeSized(mode, r.screenWidth, r.screenHeight, r.maxPages);
}

void ClearPage(uint16_t colour) {
  // Repeats the colour in both bytes, so 12h becomes 1212h and a word write fills eight pixels.
  const uint16_t word = static_cast<uint16_t>((colour & 0xFF) * 0x0101);
  outw(PORT_SEQUENCER_INDEX, 0x0F02);
  uint16_t offset = VideoState.drawOffset;
  for (uint32_t i = 0; i < VideoState.pageBytes; i += 2, offset += 2) {
    WriteVideoMemoryWord(offset, word);
  }
}

void SetDrawPage(uint16_t page) {
  if (page >= VideoState.pageCount) return;
  VideoState.drawPage = page;
  VideoState.drawOffset = VideoState.pageOffset[page];
}

uint16_t GetDrawPage() { return VideoState.drawPage; }

void ShowPage(uint16_t page) {
  if (page >= VideoState.pageCount) return;
  VideoState.shownPage = page;
  SetStartAddress(static_cast<uint16_t>(VideoState.pageOffset[page] + VideoState.windowOffset));
}

uint16_t GetShownPage() { return VideoState.shownPage; }

void ScrollWindow(uint16_t page, uint16_t x, uint16_t y) {
  if (page >= VideoState.pageCount || y > VideoState.maxWindowY || x > VideoState.maxWindowX) {
    return;
  }
  VideoState.windowOffset = static_cast<uint16_t>(y * VideoState.lineBytes + x / 4);
  VideoState.shownPage = page;
  SetStartAddress(static_cast<uint16_t>(VideoState.pageOffset[page] + VideoState.windowOffset));
  // The wait's read of 3DAh left the attribute flip-flop at index.
  outb(PORT_ATTRIBUTE, 0x20 | ATTR_PIXEL_PANNING);
  // The start address moves in steps of four pixels and panning supplies the rest, two units a
  // pixel: x = 5 gives byte 1 and panning 2.
  outb(PORT_ATTRIBUTE, static_cast<uint8_t>(2 * (x % 4)));
}

void WaitRetrace() {
  // Lets a retrace already under way run out, so the return comes at the start of a fresh one.
  while (InRetrace()) {
  }
  while (!InRetrace()) {
  }
}
