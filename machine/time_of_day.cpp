// The time of day the game reads: the run's starting time of day plus the logical clock,
// counted in hundredths of a second as the system clock counts them.
#include "machine/time_of_day.h"

#include "machine/logical_clock.h"
#include "machine/machine.h"

namespace {
constexpr int64_t PICOSECONDS_PER_HUNDREDTH = 10 * PICOSECONDS_PER_MS;
}  // namespace

float TimeOfDaySeconds() {
  const int64_t hundredths =
      (machine.timeOfDay.startHundredths + LogicalNow() / PICOSECONDS_PER_HUNDREDTH) % HUNDREDTHS_PER_DAY;
  const int64_t wholeSeconds = hundredths / 100;
  const int64_t hours = wholeSeconds / 3600;
  const int64_t minutes = wholeSeconds / 60 % 60;
  const int64_t seconds = wholeSeconds % 60;
  const double value =
      static_cast<double>((hours * 60 + minutes) * 60 + seconds) +
      static_cast<double>(hundredths % 100) / 100.0;
  return static_cast<float>(value);
}

int64_t StartTimeOfDay() { return machine.timeOfDay.startHundredths; }
