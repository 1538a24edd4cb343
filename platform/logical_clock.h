// The machine's logical clock: time since program start, the same for every host.
// Only a retrace wait and a keyboard poll that finds nothing move it (see the VGA model
// and the keyboard services); hosts read it to pace themselves and to stamp key events.
#pragma once
#include <cstdint>

constexpr int64_t PICOSECONDS_PER_MS = 1'000'000'000;

// Picoseconds since program start.
int64_t LogicalNow();
// Whole logical milliseconds since program start (what scripts, recordings and traces use).
inline int64_t LogicalMs() { return LogicalNow() / PICOSECONDS_PER_MS; }
// Moves the clock forward to the given time; an earlier time leaves it unchanged.
void AdvanceLogicalClockTo(int64_t picoseconds);
// Back to 0, for a new run (tests).
void ResetLogicalClock();

// Told of every move of the clock, with the time before and after it (the VGA model uses
// it to begin each retrace and frame that the move passes).
using ClockListener = void (*)(int64_t from, int64_t to);
void SetClockListener(ClockListener listener);
