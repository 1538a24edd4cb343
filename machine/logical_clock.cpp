#include "machine/logical_clock.h"

#include "machine/machine.h"

int64_t LogicalNow() { return machine.clock.now; }

void AdvanceLogicalClockTo(int64_t picoseconds) {
  const int64_t from = machine.clock.now;
  if (picoseconds <= from) return;
  machine.clock.now = picoseconds;
  // Every retrace that the move passes begins on the way.
  machine.vga.PassFrameEvents(from, picoseconds);
}
