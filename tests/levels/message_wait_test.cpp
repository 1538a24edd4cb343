// MessageWait: a key ends the wait only after the half-second mark, at any time of day.
#include <gtest/gtest.h>

#include "levels/message_wait.h"
#include "machine/logical_clock.h"
#include "machine/machine.h"
#include "machine/time_of_day.h"
#include "tests/levels/test_machine.h"

namespace {

class MessageWaitTest : public ::testing::Test {
 protected:
  void SetUp() override { StartTestMachine(); }
  void TearDown() override { StopTestMachine(); }
};

// A key every 10 ms from the start: the wait ends at the first key past mark + 0.5 s, which
// the hundredths of the clock put at mark + 0.51 s.
TEST_F(MessageWaitTest, EndsAtTheFirstKeyPastTheHalfSecondMark) {
  struct Case {
    int64_t startHundredths;
    int64_t endMs;  // logical ms of the key that ends the wait
  };
  const Case cases[] = {
      {10030, 210},  // 100.3 s: mark 100, ends at 100.51 s
      {10060, 910},  // 100.6 s: mark 101, ends at 101.51 s
      {10050, 10},   // 100.5 s: mark 100 (ties to even), ends at 100.51 s
      {10049, 20},   // 100.49 s: mark 100
      {10051, 1000}, // 100.51 s: mark 101, ends at 101.51 s
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startHundredths);
    StartTestMachine();
    machine.timeOfDay.startHundredths = c.startHundredths;
    KeyScheduleHost host;
    for (int64_t ms = 0; ms <= 2000; ms += 10) host.Add(ms, "A");
    SetHostLink(&host);
    MessageWait();
    EXPECT_EQ(LogicalMs(), c.endMs);
  }
}

TEST_F(MessageWaitTest, AKeyBeforeTheMarkIsSwallowed) {
  machine.timeOfDay.startHundredths = 10030;  // mark 100; the wait may end from 100.51 s, logical 210 ms
  KeyScheduleHost host;
  host.Add(100, "Space");   // too early
  host.Add(200, "Enter");   // exactly half a second past the mark: still too early
  host.Add(700, "Down");
  SetHostLink(&host);
  MessageWait();
  EXPECT_EQ(LogicalMs(), 700);
}

TEST_F(MessageWaitTest, AHeldKeyEndsItAtItsFirstRepeatAfterTheMark) {
  machine.timeOfDay.startHundredths = 10060;  // mark 101: the wait may end from logical 910 ms
  KeyScheduleHost host;
  SetHostLink(&host);
  KeyboardPressKey(KeyNamed("Right"));  // held: repeats from 500 ms on, every 10000/109 ms
  MessageWait();
  // Repeats at 500 + k * 91.74 ms; the first at or past 910 ms is k = 5, 958.7 ms.
  EXPECT_EQ(LogicalMs(), 959);
  KeyboardReleaseKey(KeyNamed("Right"));
}

TEST_F(MessageWaitTest, AWaitAcrossMidnightEndsAsAtAnyOtherTime) {
  struct Case {
    int64_t startHundredths;
    int64_t endMs;
  };
  const Case cases[] = {
      {8639970, 810},  // 86399.7 s: mark 86400, the clock wraps at 300 ms, ends at 0.51 s
      {8639990, 610},  // 86399.9 s: mark 86400, ends at 0.51 s
      {8639940, 110},  // 86399.4 s: mark 86399, ends at 86399.51 s, before midnight
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startHundredths);
    StartTestMachine();
    machine.timeOfDay.startHundredths = c.startHundredths;
    KeyScheduleHost host;
    for (int64_t ms = 0; ms <= 2000; ms += 10) host.Add(ms, "A");
    SetHostLink(&host);
    EXPECT_NO_THROW(MessageWait()) << "the wait did not end after midnight";
    EXPECT_EQ(LogicalMs(), c.endMs);
  }
}

}  // namespace
