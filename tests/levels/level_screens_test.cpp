// The level-start and lost-ball screens, the game over and the end of the program.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "assets/palette_loader.h"
#include "game/game_state.h"
#include "levels/end_program.h"
#include "levels/level_data.h"
#include "levels/level_screens.h"
#include "machine/logical_clock.h"
#include "machine/program_end.h"
#include "tests/levels/test_machine.h"
#include "ui/text_lines.h"
#include "ui/title_screen.h"
#include "video/display_modes.h"

namespace {

// pal.pal entry 200 is (200, 200, 200): 49 a component at brightness 1, 34 at 0.7.
constexpr uint16_t PROBE = 200;
constexpr int16_t FULL = 49;
constexpr int16_t DIMMED = 34;

std::string Line(int record) {
  std::string text(TextLines[record].text, TEXT_LINE_LENGTH);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// What a message screen shows while its wait runs, seen at the host's first poll.
class MessageWatch : public KeyScheduleHost {
 public:
  void KeyboardPoll() override {
    if (!seen) {
      seen = true;
      dimmedFlag = paletteDimmed;
      probe = DacAt(PROBE);
      colour1 = DacAt(1);
      colour3 = DacAt(3);
      SetDrawPage(ScreenPage);
      shown1 = FindColour(1);
      shown3 = FindColour(3);
      SetDrawPage(WorkPage);
    }
    KeyScheduleHost::KeyboardPoll();
  }
  bool seen = false;
  int16_t dimmedFlag = 0;
  DacEntry probe{}, colour1{}, colour3{};
  ColourBox shown1, shown3;
};

class LevelScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartTestMachine();
    WritePaletteFile("pal.pal", 0, 0);
    SetHostLink(&host);
  }
  void TearDown() override { StopTestMachine(); }

  void ExpectPadAtStart() {
    for (int segment = 1; segment <= PAD_SEGMENTS; ++segment)
      EXPECT_EQ(PadRing[segment].trackPos, 4 * segment + 30) << "segment " << segment;
  }

  MessageWatch host;
};

TEST_F(LevelScreensTest, FirstLevelStartShowsItsMessageDimmedAndSetsUpThePlay) {
  host.Add(2000, "Enter");
  GameState.chainLength = 2;
  GameState.ballX = 3;
  PadRing[4].trackPos = 0;
  StartNextLevel();

  EXPECT_EQ(LogicalMs(), 2000);
  EXPECT_EQ(GameState.levelNumber, 1);
  EXPECT_EQ(Line(1), "Entering Level 1 of 5");
  EXPECT_EQ(Line(3), "'The Mine Field'");
  EXPECT_EQ(Line(5), " 5 lives");
  EXPECT_EQ(Line(11), "press any key to continue.");
  for (int record : {2, 4, 6, 7, 8, 9, 10}) EXPECT_EQ(Line(record), "") << "record " << record;
  EXPECT_EQ(TextLines[1].colour, 1);
  EXPECT_EQ(TextLines[3].colour, 3);
  EXPECT_EQ(TextLines[5].colour, 1);
  EXPECT_EQ(TextLines[11].colour, 252);

  // During the wait: the message on the shown page, the palette dimmed, the message colours.
  ASSERT_TRUE(host.seen);
  EXPECT_EQ(host.dimmedFlag, 1);
  EXPECT_EQ(host.probe.red, DIMMED);
  EXPECT_EQ(host.colour1.blue, 57);
  EXPECT_EQ(host.colour3.red, 50);
  ASSERT_TRUE(host.shown1.found);
  EXPECT_EQ(host.shown1.top, 64);      // record 1 of 11
  EXPECT_EQ(host.shown1.bottom, 107);  // record 5, " 5 lives"
  ASSERT_TRUE(host.shown3.found);
  EXPECT_EQ(host.shown3.top, 82);
  EXPECT_EQ(host.shown3.left, 104);  // 16 characters

  // After it: full brightness, the level's blocks, the ball and pad at their start.
  EXPECT_EQ(paletteDimmed, 0);
  EXPECT_EQ(DacAt(PROBE).red, FULL);
  EXPECT_EQ(BlockField[1][2], 1);
  EXPECT_EQ(BlockField[17][2], 2);
  EXPECT_EQ(GameState.ballX, 160.0f);
  EXPECT_EQ(GameState.ballY, 50.0f);
  EXPECT_EQ(GameState.ballDX, 2.828427f);
  EXPECT_EQ(GameState.ballDY, 2.828427f);
  EXPECT_EQ(GameState.chainLength, 0);
  ExpectPadAtStart();
  EXPECT_STREQ(ReadLevelName(), "Tsunami");
}

TEST_F(LevelScreensTest, TheLevelAfterTheLastEndsTheProgram) {
  for (int level = 1; level <= 5; ++level) {
    ReadLevelName();
    ReadLevelGrid();
  }
  GameState.levelNumber = 5;
  testing::internal::CaptureStdout();
  int code = -1;
  try {
    StartNextLevel();
  } catch (const ProgramExit& exit) {
    code = exit.code;
  }
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(code, 0);
  EXPECT_EQ(GameState.levelNumber, 6);
  EXPECT_EQ(output, "Thanks for playing Brakkel v1.2, By Tolvane.\n");
  EXPECT_FALSE(host.seen) << "no message wait after the last level";
}

TEST_F(LevelScreensTest, ALostBallTakesALifeAndKeepsTheVelocityAndTheChain) {
  host.Add(1500, "Space");
  GameSettings.lives = 2;
  GameState.levelNumber = 3;
  GameState.ballX = 150;
  GameState.ballY = 120;
  GameState.ballDX = -1.5f;
  GameState.ballDY = 3.7f;
  GameState.chainLength = 2;
  ColourChain[1] = {4, 5};
  ColourChain[2] = {6, 7};
  BlockField[4][5] = 6;
  PadRing[1].trackPos = 200;
  LoseBall();

  EXPECT_EQ(LogicalMs(), 1500);
  EXPECT_EQ(GameSettings.lives, 1);
  EXPECT_EQ(Line(1), "You lost the ball,");
  EXPECT_EQ(Line(2), "try to keep it out");
  EXPECT_EQ(Line(3), "of the screen center");
  EXPECT_EQ(Line(5), " 1 lives left");
  EXPECT_EQ(Line(15), "press any key to continue.");
  for (int record = 6; record <= 14; ++record) EXPECT_EQ(Line(record), "") << record;
  EXPECT_EQ(TextLines[5].colour, 3);
  EXPECT_EQ(TextLines[15].colour, 252);
  ASSERT_TRUE(host.seen);
  EXPECT_EQ(host.dimmedFlag, 1);
  EXPECT_EQ(host.probe.green, DIMMED);
  EXPECT_EQ(host.shown1.top, 46);  // record 1 of 15
  EXPECT_EQ(host.shown3.top, 82);  // record 5

  EXPECT_EQ(paletteDimmed, 0);
  EXPECT_EQ(DacAt(PROBE).blue, FULL);
  EXPECT_EQ(GameState.ballX, 160.0f);
  EXPECT_EQ(GameState.ballY, 50.0f);
  EXPECT_EQ(GameState.ballDX, -1.5f);
  EXPECT_EQ(GameState.ballDY, 3.7f);
  EXPECT_EQ(GameState.levelNumber, 3);
  EXPECT_EQ(GameState.chainLength, 2);
  EXPECT_EQ(ColourChain[2].column, 7);
  EXPECT_EQ(BlockField[4][5], 6);
  ExpectPadAtStart();
}

// Lives set to 3 in the setup menu; three lost balls end the game; the title menu offers
// Start Game again, and the new game starts at level 1 with 5 lives.
TEST_F(LevelScreensTest, AGameOverGoesBackToTheTitleAndTheNextGameHasFiveLives) {
  host.AddEvery(0, 1100,
                {"Down", "Enter",            // title: Setup
                 "Down", "Enter",            // setup: Lives
                 "Enter",                    // "3 Lives"
                 "Up", "Enter",              // setup: Back
                 "Enter",                    // Start Game
                 "Space",                    // level 1's message
                 "Space", "Space",           // two lost balls
                 "Enter",                    // after the game over: Start Game
                 "Space"});                  // level 1's message again
  TitleScreen();
  EXPECT_EQ(GameSettings.lives, 3);
  EXPECT_EQ(GameState.levelNumber, 1);
  EXPECT_EQ(GameState.startMarker, CONTINUE_MARKER);
  ReadLevelName();  // level 2's name: the game over must still go back to level 1
  ReadLevelGrid();
  BlockField[1][2] = 0;

  LoseBall();
  LoseBall();
  EXPECT_EQ(GameSettings.lives, 1);
  LoseBall();

  EXPECT_EQ(std::string(MenuItems[1].text, 10), "Start Game");
  EXPECT_EQ(GameSettings.lives, 5);
  EXPECT_EQ(GameState.levelNumber, 1);
  EXPECT_EQ(GameState.levelCount, 5);
  EXPECT_EQ(GameState.startMarker, CONTINUE_MARKER);
  EXPECT_EQ(BlockField[1][2], 1);
  EXPECT_EQ(Line(3), "'The Mine Field'");
  EXPECT_EQ(Line(5), " 5 lives");
  EXPECT_EQ(GetDrawPage(), WorkPage);
  EXPECT_EQ(LogicalMs(), host.LastPressMs());
}

// From the title menu through the five level starts (each field taken as cleared) to the
// credit line.
TEST_F(LevelScreensTest, FiveLevelStartsThenTheCreditLine) {
  host.AddEvery(0, 1100, {"Enter", "Space", "Space", "Space", "Space", "Space"});
  TitleScreen();
  const char* names[] = {"'The Mine Field'", "'Tsunami'", "'Two Sides To Every Story'",
                         "'BaseBrakkel'", "'The Last Fronteer'"};
  for (int level = 1; level <= 5; ++level) {
    SCOPED_TRACE(level);
    if (level > 1) StartNextLevel();
    EXPECT_EQ(GameState.levelNumber, level);
    EXPECT_EQ(Line(1), "Entering Level " + std::to_string(level) + " of 5");
    EXPECT_EQ(Line(3), names[level - 1]);
  }
  EXPECT_EQ(BlockField[3][1], 4);  // level 5, row 3
  testing::internal::CaptureStdout();
  int code = -1;
  try {
    StartNextLevel();
  } catch (const ProgramExit& exit) {
    code = exit.code;
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Thanks for playing Brakkel v1.2, By Tolvane.\n");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(LogicalMs(), host.LastPressMs());
}

TEST_F(LevelScreensTest, EndProgramLeavesForTextModeWithTheCreditLine) {
  testing::internal::CaptureStdout();
  int code = -1;
  try {
    EndProgram();
  } catch (const ProgramExit& exit) {
    code = exit.code;
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Thanks for playing Brakkel v1.2, By Tolvane.\n");
  EXPECT_EQ(code, 0);
}

}  // namespace
