// The time of day: the starting time of day plus the logical clock, in hundredths, wrapping
// at midnight.
#include <gtest/gtest.h>

#include "machine/logical_clock.h"
#include "machine/machine.h"
#include "machine/time_of_day.h"

namespace {

class TimeOfDayTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetMachine(); }
  void TearDown() override { ResetMachine(); }
};

TEST_F(TimeOfDayTest, StartsAtNoonUnlessToldOtherwise) {
  EXPECT_EQ(StartTimeOfDay(), 4320000);
  EXPECT_EQ(TimeOfDaySeconds(), 43200.0f);
}

TEST_F(TimeOfDayTest, FollowsTheLogicalClockInHundredthsAndWrapsAtMidnight) {
  struct Case {
    int64_t startHundredths;
    int64_t logicalPicoseconds;
    float seconds;
  };
  constexpr int64_t MS = PICOSECONDS_PER_MS;
  const Case cases[] = {
      {0, 0, 0.0f},
      {4320000, 9 * MS, 43200.0f},                    // under a hundredth: not yet counted
      {4320000, 10 * MS, 43200.01f},
      {4320000, 10 * MS - 1, 43200.0f},
      {10030, 0, 100.3f},
      {3723, 12345 * MS, 49.57f},                     // 37.23 s + 12.345 s
      {8639990, 0, 86399.9f},                         // 23:59:59.90
      {8639990, 90 * MS, 86399.99f},
      {8639990, 100 * MS, 0.0f},                      // midnight
      {8639990, 150 * MS, 0.05f},
      {8639990, (86400000 + 100) * MS, 0.0f},         // a whole day later, midnight again
      {4320000, 43200000 * MS + 2500 * MS, 2.5f},     // noon plus half a day and 2.5 s
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.startHundredths << ", clock "
                                    << c.logicalPicoseconds << " ps");
    ResetMachine(c.startHundredths);
    AdvanceLogicalClockTo(c.logicalPicoseconds);
    EXPECT_EQ(TimeOfDaySeconds(), c.seconds);
  }
}

TEST_F(TimeOfDayTest, StartOutsideADayIsTakenModuloADay) {
  ResetMachine(8640000 + 150);
  EXPECT_EQ(StartTimeOfDay(), 150);
  ResetMachine(-100);
  EXPECT_EQ(StartTimeOfDay(), 8639900);
}

}  // namespace
