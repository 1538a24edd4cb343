// The time of day the game reads: the run's starting time of day plus the logical clock.
#pragma once
#include <cstdint>

constexpr int32_t SECONDS_PER_DAY = 86400;
constexpr int64_t HUNDREDTHS_PER_DAY = int64_t{SECONDS_PER_DAY} * 100;
// Where a run starts when nobody says otherwise.
constexpr int64_t NOON_HUNDREDTHS = HUNDREDTHS_PER_DAY / 2;

struct TimeOfDay {
  int64_t startHundredths = NOON_HUNDREDTHS;  // the time of day at logical time 0
};

// Seconds since midnight, to the hundredth, as the system reports it
// ((hours * 60 + minutes) * 60 + seconds) + hundredths / 100, in single precision.
float TimeOfDaySeconds();
// The time of day at logical time 0, in hundredths of a second since midnight (set by
// ResetMachine, taken modulo a day).
int64_t StartTimeOfDay();
