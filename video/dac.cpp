// The DAC colour table through ports 3C7h, 3C8h and 3C9h.
#include "video/dac.h"

#include "machine/ports.h"
#include "video/display_modes.h"

// Passes colours to and from the DAC. Each routine writes a start index once, to the write or the
// read index port, then moves red, green and blue in that order through the data port. The DAC
// steps to the next entry after every third byte, so a range needs no further index.
void SetDacColour(uint16_t index, int16_t red, int16_t green, int16_t blue) {
  outb(PORT_DAC_WRITE_INDEX, static_cast<uint8_t>(index));
  outb(PORT_DAC_DATA, static_cast<uint8_t>(red));
  outb(PORT_DAC_DATA, static_cast<uint8_t>(green));
  outb(PORT_DAC_DATA, static_cast<uint8_t>(blue));
}

void GetDacColour(uint16_t index, int16_t& red, int16_t& green, int16_t& blue) {
  outb(PORT_DAC_READ_INDEX, static_cast<uint8_t>(index));
  red = inb(PORT_DAC_DATA);
  green = inb(PORT_DAC_DATA);
  blue = inb(PORT_DAC_DATA);
}

void LoadDacRange(const uint8_t* buffer, uint16_t first, uint16_t last, uint16_t wait) {
  if (wait != 0) WaitRetrace();
  outb(PORT_DAC_WRITE_INDEX, static_cast<uint8_t>(first));
  // Both ends count: first 16 and last 31 move 3 * 16 = 48 bytes.
  for (int i = 0; i < 3 * (last - first + 1); ++i) outb(PORT_DAC_DATA, buffer[i]);
}

void ReadDacRange(uint8_t* buffer, uint16_t first, uint16_t last) {
  outb(PORT_DAC_READ_INDEX, static_cast<uint8_t>(first));
  for (int i = 0; i < 3 * (last - first + 1); ++i) buffer[i] = inb(PORT_DAC_DATA);
}
