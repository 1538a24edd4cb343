// The machine's logical clock: time since program start, the same for every host.
// Only a retrace wait and a keyboard poll that finds nothing move it (see the VGA model
// and the keyboard services); hosts read it to pace themselves and to stamp key events.
#pragma once
#include <cstdint>

constexpr int64_t PICOSECONDS_PER_MS = 1'000'000'000;
// The longest run the machine is held to: its picoseconds in 64 bits last some 106 days, and
// the clock's line and frame arithmetic needs room above the time it stands at. Scripts stay
// within it, and a saved state's clock does.
constexpr int64_t LONGEST_RUN_MS = int64_t{100} * 86400 * 1000;

// Picoseconds since program start.
int64_t LogicalNow();
// Whole logical milliseconds since program start (what scripts, recordings and traces use).
inline int64_t LogicalMs() { return LogicalNow() / PICOSECONDS_PER_MS; }
// Moves the clock forward to the given time; an earlier time leaves it unchanged.
void AdvanceLogicalClockTo(int64_t picoseconds);

struct LogicalClock {
  int64_t now = 0;  // picoseconds since program start
};
