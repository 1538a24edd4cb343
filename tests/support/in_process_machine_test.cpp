// The in-process machine the play-field, screen and menu tests stand on: keys reach the game
// at the first poll at or after their planned time, a host with a run-out gives up just past
// it and one without never does, and a colour box is the exact box of that colour's pixels,
// on the page asked for, with the draw page left as it was.
#include <gtest/gtest.h>

#include <string>

#include "machine/keyboard.h"
#include "machine/logical_clock.h"
#include "tests/support/in_process_machine.h"
#include "video/display_modes.h"
#include "video/page_drawing.h"

namespace {

class InProcessMachine : public ::testing::Test {
 protected:
  void TearDown() override { StopInProcessMachine(); }
};

TEST_F(InProcessMachine, KeysReachTheGameAtTheFirstPollAtOrAfterTheirTime) {
  TimedKeysHost host;
  host.Tap(5, "A");
  host.Down(8, "Left");
  host.Up(12, "Left");
  StartInProcessMachine(&host);
  int64_t keystrokeAt = -1, downFrom = -1, upFrom = -1;
  while (LogicalMs() < 20) {
    const int64_t now = LogicalMs();
    if (TakeKey() == "a") keystrokeAt = now;
    const bool down = KeyboardKeyIsDown(KeyNamed("Left"));
    if (down && downFrom < 0) downFrom = now;
    if (!down && downFrom >= 0 && upFrom < 0) upFrom = now;
  }
  EXPECT_EQ(keystrokeAt, 5);
  EXPECT_EQ(downFrom, 8);
  EXPECT_EQ(upFrom, 12);
  EXPECT_EQ(host.LastPressMs(), 12);
}

TEST_F(InProcessMachine, AHostWithARunOutGivesUpJustPastItAndOneWithoutNever) {
  TimedKeysHost patient;
  StartInProcessMachine(&patient);
  while (LogicalMs() < 1000) TakeKey();

  TimedKeysHost impatient(100);
  impatient.Tap(50, "Enter");
  StartInProcessMachine(&impatient);
  int64_t gaveUpAt = -1;
  try {
    while (LogicalMs() < 1000) TakeKey();
  } catch (const KeysRanOut&) {
    gaveUpAt = LogicalMs();
  }
  EXPECT_EQ(gaveUpAt, 151) << "100 ms after the last key, at 50 ms";
}

TEST_F(InProcessMachine, AColourBoxIsTheBoxOfThatColoursPixelsOnThePageAskedFor) {
  StartInProcessMachine(nullptr);
  SetDrawPage(BackgroundPage);
  FillRect(10, 20, 29, 24, 7);  // 20 x 5
  PlotPixel(3, 60, 7);           // left of the rectangle, on a later row
  PlotPixel(300, 230, 7);
  PlotPixel(40, 100, 8);
  SetDrawPage(WorkPage);
  struct Case {
    const char* what;
    int top, bottom;
    ColourBox box;
  };
  const Case cases[] = {
      {"the whole page", 0, 239, {true, 3, 20, 300, 230, 102}},
      {"the rows of the rectangle only", 0, 24, {true, 10, 20, 29, 24, 100}},
      {"rows with none of it", 25, 59, {false, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ColourBox box = FindColourOnPage(BackgroundPage, 7, c.top, c.bottom);
    EXPECT_EQ(box.found, c.box.found);
    EXPECT_EQ(box.count, c.box.count);
    EXPECT_EQ(std::to_string(box.left) + "," + std::to_string(box.top) + " - " +
                  std::to_string(box.right) + "," + std::to_string(box.bottom),
              std::to_string(c.box.left) + "," + std::to_string(c.box.top) + " - " +
                  std::to_string(c.box.right) + "," + std::to_string(c.box.bottom));
    EXPECT_EQ(GetDrawPage(), WorkPage) << "the draw page is left as it was";
  }
  EXPECT_FALSE(FindColour(7).found) << "the work page has none of it";
}

}  // namespace
