// MessageWait: the mark is the time of day rounded to the whole second; a key ends the wait
// only once the clock has passed the mark by more than half a second.
#include "levels/message_wait.h"

#include <cmath>
#include <cstdint>

#include "machine/keyboard.h"
#include "machine/time_of_day.h"

namespace {

constexpr double HALF_SECOND_MARK = 0.5;

// Seconds since the mark. The time of day starts again at 0 at midnight, so a difference far
// below zero means the clock has wrapped since the mark was taken.
double SecondsSince(int32_t mark) {
  double elapsed = static_cast<double>(TimeOfDaySeconds()) - mark;
  if (elapsed < -SECONDS_PER_DAY / 2) elapsed += SECONDS_PER_DAY;
  return elapsed;
}

}  // namespace

void MessageWait() {
  const auto mark = static_cast<int32_t>(std::nearbyint(static_cast<double>(TimeOfDaySeconds())));
  for (;;) {
    // A key taken before the mark is passed is thrown away: the player must press again.
    const bool keyTaken = !TakeKey().empty();
    if (SecondsSince(mark) > HALF_SECOND_MARK && keyTaken) return;
  }
}
