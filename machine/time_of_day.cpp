// The time of day the game reads: the run's starting time of day plus the logical clock,
// counted in hundredths of a second as the system clock counts them.
#include "machine/time_of_day.h"

#include "machine/logical_clock.h"

namespace {
constexpr int64_t HUNDREDTHS_PER_DAY = int64_t{SECONDS_PER_DAY} * 100;
constexpr int64_t PICOSECONDS_PER_HUNDREDTH = 10 * PICOSECONDS_PER_MS;
constexpr int64_t NOON = HUNDREDTHS_PER_DAY / 2;

int64_t startHundredths = NOON;
}  // namespace

float TimeOfDaySeconds() {
  const int64_t hundredths =
      (startHundredths + LogicalNow() / PICOSECONDS_PER_HUNDREDTH) % HUNDREDTHS_PER_DAY;
  const int64_t wholeSeconds = hundredths / 100;
  const int64_t hours = wholeSeconds / 3600;
  const int64_t minutes = wholeSeconds / 60 % 60;
  const int64_t seconds = wholeSeconds % 60;
  const double value =
      static_cast<double>((hours * 60 + minutes) * 60 + seconds) +
      static_cast<double>(hundredths % 100) / 100.0;
  return static_cast<float>(value);
}

void SetStartTimeOfDay(int64_t hundredths) {
  startHundredths = (hundredths % HUNDREDTHS_PER_DAY + HUNDREDTHS_PER_DAY) % HUNDREDTHS_PER_DAY;
}

int64_t StartTimeOfDay() { return startHundredths; }
