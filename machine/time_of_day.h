// The time of day the game reads: the run's starting time of day plus the logical clock.
#pragma once
#include <cstdint>

constexpr int32_t SECONDS_PER_DAY = 86400;

// Seconds since midnight, to the hundredth, as the system reports it
// ((hours * 60 + minutes) * 60 + seconds) + hundredths / 100, in single precision.
float TimeOfDaySeconds();
// The time of day at logical time 0, in hundredths of a second since midnight.
void SetStartTimeOfDay(int64_t hundredths);
int64_t StartTimeOfDay();
