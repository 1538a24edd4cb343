#include "hosts/common/real_time.h"

#include <cerrno>
#include <ctime>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {
constexpr int64_t NS_PER_SECOND = 1'000'000'000;
constexpr int64_t NS_PER_MS = 1'000'000;
constexpr int64_t PICOSECONDS_PER_NS = 1000;
}  // namespace

PaceStep PlanPace(int64_t anchorNs, int64_t logicalPicoseconds, int64_t wallNs) {
  int64_t deadline = anchorNs + logicalPicoseconds / PICOSECONDS_PER_NS;
  if (wallNs - deadline > MAX_LAG_NS) {
    anchorNs += wallNs - deadline;
    deadline = wallNs;
  }
  return {anchorNs, deadline};
}

int64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * NS_PER_SECOND + now.tv_nsec;
}

void RealTimePacer::Start() { anchorNs_ = MonotonicNs(); }

bool RealTimePacer::CatchUp(int64_t logicalPicoseconds, int64_t allowedLeadNs) {
  const int64_t wall = MonotonicNs();
  const PaceStep step = PlanPace(anchorNs_, logicalPicoseconds, wall);
  anchorNs_ = step.anchorNs;
  const int64_t aheadNs = step.deadlineNs - wall;
  if (aheadNs <= allowedLeadNs) return false;
#ifdef __EMSCRIPTEN__
  // Whole milliseconds, rounded down: the deadline is absolute, so what one sleep leaves
  // over the next one catches up.
  emscripten_sleep(static_cast<unsigned>(aheadNs / NS_PER_MS));
#else
  // An absolute deadline: a wake-up that comes late does not push the next one back.
  timespec deadline{};
  deadline.tv_sec = static_cast<time_t>(step.deadlineNs / NS_PER_SECOND);
  deadline.tv_nsec = static_cast<long>(step.deadlineNs % NS_PER_SECOND);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
#endif
  return true;
}

int64_t TimeOfDayNowHundredths() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  const int64_t seconds = (int64_t{local.tm_hour} * 60 + local.tm_min) * 60 + local.tm_sec;
  return seconds * 100 + now.tv_nsec / 10'000'000;
}
