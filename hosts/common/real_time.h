// Real time for the window and the page: the wall clock is kept from running ahead of the
// logical clock by sleeping, so the game keeps real time and a busy-polling loop mostly sleeps.
#pragma once
#include <cstdint>

// When the wall clock falls this far behind the logical clock (a slow machine, a stopped
// process), the game runs behind from then on instead of racing to catch up.
constexpr int64_t MAX_LAG_NS = 100'000'000;
// A loop that polls without pause moves the clock 1 ms a poll; waking for every poll would
// cost more than the loop itself. At a poll the logical clock may run this far (a frame)
// ahead of the wall clock before the host sleeps; a retrace always waits for its time.
constexpr int64_t MAX_POLL_LEAD_NS = 16'000'000;

// Where logical time 0 lies on the wall clock, and the next deadline: a plain value so that
// the rule can be checked without a clock.
struct PaceStep {
  int64_t anchorNs;    // the wall time of logical time 0, moved on after a long lag
  int64_t deadlineNs;  // sleep until the wall clock reads this (no sleep when it has passed)
};
PaceStep PlanPace(int64_t anchorNs, int64_t logicalPicoseconds, int64_t wallNs);

// Nanoseconds of the monotonic clock.
int64_t MonotonicNs();

// The local time of day now, in hundredths of a second since midnight: where a run that
// keeps real time starts its game clock.
int64_t TimeOfDayNowHundredths();

class RealTimePacer {
 public:
  // Logical time 0 is now.
  void Start();
  // Sleeps until the wall clock has caught up with the logical time, unless the logical
  // time is at most allowedLeadNs ahead; returns whether it slept. In the page a sleep is
  // the browser's turn, when the page's events come in.
  bool CatchUp(int64_t logicalPicoseconds, int64_t allowedLeadNs = 0);

 private:
  int64_t anchorNs_ = 0;
};
