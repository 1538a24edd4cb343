#include "machine/logical_clock.h"

namespace {
int64_t now = 0;
ClockListener listener = nullptr;
}  // namespace

int64_t LogicalNow() { return now; }

void AdvanceLogicalClockTo(int64_t picoseconds) {
  if (picoseconds <= now) return;
  const int64_t from = now;
  now = picoseconds;
  if (listener) listener(from, now);
}

void ResetLogicalClock() { now = 0; }

void SetClockListener(ClockListener newListener) { listener = newListener; }
