// The title screen's flow: the title menu, setup and its submenus, help, about, Continue
// and Quit.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "levels/level_data.h"
#include "machine/logical_clock.h"
#include "machine/program_end.h"
#include "tests/levels/test_machine.h"
#include "ui/text_lines.h"
#include "ui/title_screen.h"
#include "video/dac.h"
#include "video/display_modes.h"
#include "video/page_drawing.h"

namespace {

// Entry 200 of the two palettes: (200, 200, 200) in pal.pal, (100, 100, 100) in intro.pal.
constexpr uint16_t PROBE = 200;
constexpr int16_t PLAY_PROBE = 49;         // round(200 * 63 / 256)
constexpr int16_t TITLE_PROBE = 25;        // round(100 * 63 / 256)
constexpr int16_t TITLE_PROBE_AT_1_9 = 47;  // round(100 * 63 * 1.9 / 256)
constexpr uint8_t PICTURE_COLOUR = 77;      // every pixel of the title picture

// Runs a check at the first poll at or after a given logical time, before the key due then.
class WatchingHost : public KeyScheduleHost {
 public:
  // Checks that are due at the same poll run in the order they were added. Add them before the run
  // starts: adding one from inside a check could move the vector while KeyboardPoll is looping
  // over it.
  void At(int64_t ms, std::function<void()> check) { checks_.push_back({ms, std::move(check)}); }
  void KeyboardPoll() override {
    const int64_t now = LogicalMs();
    for (Check& check : checks_) {
      if (!check.done && now >= check.atMs) {
        // Marked before it runs, so a check that polls the keyboard itself is not started a second
        // time.
        check.done = true;
        check.run();
      }
    }
    // The scheduled keys are handled after the checks, so a check sees the screen as it was before
    // a key due at the same moment.
    KeyScheduleHost::KeyboardPoll();
  }
  // Expectations inside a check that was not reached cannot fail, so tests compare this count with
  // the number of checks they added.
  int ChecksRun() const {
    int count = 0;
    for (const Check& check : checks_) count += check.done;
    return count;
  }

 private:
  struct Check {
    int64_t atMs;
    std::function<void()> run;
    bool done = false;
  };
  std::vector<Check> checks_;
};

constexpr int64_t STEP = 1100;  // between two keys: enough for any message wait

// Text of a record without its padding; leading blanks stay. For an all-blank record
// find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is empty.
std::string Line(int record) {
  std::string text(TextLines[record].text, TEXT_LINE_LENGTH);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The same trimming as Line, for a menu record.
std::string Item(int record) {
  std::string text(MenuItems[record].text, MENU_ITEM_LENGTH);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// TitleScreen runs a whole visit to the title before it returns, so a test cannot look at the
// screen between two calls. Each test schedules its keys on the logical clock, adds checks at half
// steps between them, calls TitleScreen once and then examines the state it left. The key list
// must end with a choice that leaves the title.
class TitleScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartTestMachine();
    // Entry 200 differs between the two palette files, so reading that one DAC entry tells whether
    // the play palette or the title palette is loaded.
    WritePaletteFile("pal.pal", 0, 0);
    WritePaletteFile("intro.pal", PROBE, 100);
    std::vector<uint8_t> picture(320 * 240, PICTURE_COLOUR);
    FILE* file = std::fopen("introbk.raw", "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(picture.data(), 1, picture.size(), file);
    std::fclose(file);
    SetHostLink(&host);
  }
  void TearDown() override { StopTestMachine(); }

  // A game under way at level 2: the field, ball and pad as Esc left them.
  void PlayUntilLevelTwo() {
    // Names and grids are read in sequence, so two rounds leave the level data positioned after
    // level 2.
    for (int level = 1; level <= 2; ++level) {
      ReadLevelName();
      ReadLevelGrid();
    }
    // With this marker set, title item 1 reads "Continue Game" and returns to the game instead of
    // starting level 1.
    GameState.startMarker = CONTINUE_MARKER;
    GameState.levelNumber = 2;
    GameSettings.lives = 4;
    BlockField[9][9] = 7;
    GameState.ballX = 33;
    GameState.ballY = 44;
    GameState.ballDX = 1.25f;
    GameState.ballDY = -3.5f;
    PadRing[3].trackPos = 321;
  }

  WatchingHost host;
};

TEST_F(TitleScreenTest, ContinueReturnsToPlayAsEscLeftIt) {
  PlayUntilLevelTwo();
  // Time 0 means the first poll, when the menu is already drawn and no key has arrived.
  host.At(0, [] {
    EXPECT_EQ(Item(1), "Continue Game");
    EXPECT_EQ(GetDrawPage(), ScreenPage);
    EXPECT_EQ(DacAt(PROBE).red, TITLE_PROBE);
  });
  host.AddEvery(STEP, STEP, {"Enter"});
  TitleScreen();

  EXPECT_EQ(host.ChecksRun(), 1);
  // Showing the page waits for one retrace; a message wait would have waited for a key.
  EXPECT_LT(LogicalMs(), STEP + 20) << "no message wait";
  EXPECT_EQ(GameState.levelNumber, 2);
  EXPECT_EQ(BlockField[9][9], 7);
  EXPECT_EQ(GameState.ballX, 33.0f);
  EXPECT_EQ(GameState.ballY, 44.0f);
  EXPECT_EQ(GameState.ballDX, 1.25f);
  EXPECT_EQ(GameState.ballDY, -3.5f);
  EXPECT_EQ(PadRing[3].trackPos, 321);
  EXPECT_EQ(GameState.startMarker, CONTINUE_MARKER);
  // The next name read is the one after level 2's, so the visit to the title did not move the
  // position in the level data.
  EXPECT_STREQ(ReadLevelName(), "Two Sides To Every Story");
  EXPECT_EQ(DacAt(PROBE).green, PLAY_PROBE);
  EXPECT_EQ(GetDrawPage(), WorkPage);
  EXPECT_EQ(GetShownPage(), ScreenPage);
  // FindColour looks at the draw page, so this switch comes after the check that Continue left
  // WorkPage selected.
  SetDrawPage(ScreenPage);
  EXPECT_EQ(FindColour(0).count, 320 * 240) << "the screen page is left cleared";
}

TEST_F(TitleScreenTest, StartGameStartsLevelOne) {
  host.At(0, [] { EXPECT_EQ(Item(1), "Start Game"); });
  // The first Space chooses item 1 at 1100 ms, the second ends the level-start message at 2200 ms.
  host.AddEvery(STEP, STEP, {"Space", "Space"});
  TitleScreen();
  EXPECT_EQ(host.ChecksRun(), 1);
  EXPECT_EQ(LogicalMs(), 2 * STEP) << "the level-start message waited for its key";
  EXPECT_EQ(GameState.levelNumber, 1);
  EXPECT_EQ(Line(3), "'The Mine Field'");
  EXPECT_EQ(BlockField[1][2], 1);
  // Starting a game sets the marker, so the next visit to the title offers Continue.
  EXPECT_EQ(GameState.startMarker, CONTINUE_MARKER);
  EXPECT_EQ(DacAt(PROBE).red, PLAY_PROBE);
  EXPECT_EQ(GetDrawPage(), WorkPage);
}

TEST_F(TitleScreenTest, TitleLineAndMenuStandOverTheTitlePicture) {
  // Half a step in, before the first key: the title line has 24 characters of 8 pixels from x = 71
  // and so ends at 262, its shadow one pixel further.
  host.At(STEP / 2, [] {
    const ColourBox title = FindColour(162, 200, 239);
    ASSERT_TRUE(title.found);
    EXPECT_EQ(title.left, 71);
    EXPECT_EQ(title.top, 230);
    EXPECT_EQ(title.right, 71 + 24 * 8 - 1);
    EXPECT_EQ(FindColour(150, 200, 239).right, 72 + 24 * 8 - 1);
    EXPECT_EQ(FindColour(255).top, 84) << "item 1 of 5 highlighted";
    EXPECT_EQ(ReadPixel(61, 51), PICTURE_COLOUR);
  });
  // Setup blanks the title box; Back reads the title picture again.
  host.At(STEP * 5 / 2, [] {
    EXPECT_EQ(Item(2), "Lives");
    EXPECT_EQ(ReadPixel(61, 51), 0);
    EXPECT_EQ(ReadPixel(260, 150), 0);
    EXPECT_EQ(ReadPixel(261, 150), PICTURE_COLOUR);
    EXPECT_EQ(ReadPixel(60, 151), PICTURE_COLOUR);
  });
  // After Up, which wraps from setup item 1 to Back, and Enter.
  host.At(STEP * 9 / 2, [] {
    EXPECT_EQ(Item(1), "Continue Game");
    EXPECT_EQ(ReadPixel(61, 51), PICTURE_COLOUR);
  });
  GameState.startMarker = CONTINUE_MARKER;
  host.AddEvery(STEP, STEP, {"Down", "Enter", "Up", "Enter", "Enter"});
  TitleScreen();
  EXPECT_EQ(host.ChecksRun(), 3);
}

// The six settings in the setup menu's order: setup item k opens the submenu of setting k - 1.
constexpr int SETTING_COUNT = 6;
constexpr const char* SETTING_NAMES[SETTING_COUNT] = {
    "brightness", "lives", "padSpeed", "blockRandomness", "wallRandomness", "padRoundness"};
using Settings = std::array<double, SETTING_COUNT>;

// All settings as doubles in the order of SETTING_NAMES, so that one index serves the expected
// value, the actual value and the name in a failure message.
Settings CurrentSettings() {
  return {static_cast<double>(GameSettings.brightness),
          static_cast<double>(GameSettings.lives),
          static_cast<double>(GameSettings.padSpeed),
          static_cast<double>(GameSettings.blockRandomness),
          static_cast<double>(GameSettings.wallRandomness),
          static_cast<double>(GameSettings.padRoundness)};
}

// Values that no choice stores, so that a choice of a start value shows too.
void PutSettingsOffEveryChoice() {
  GameSettings.brightness = 0.7f;
  GameSettings.lives = 2;
  GameSettings.padSpeed = 2;
  GameSettings.blockRandomness = 1;
  GameSettings.wallRandomness = 2;
  GameSettings.padRoundness = 1;
}

struct Choice {
  const char* label;
  // Gamma values are written as float literals, because 1.3f widened to double is exactly the
  // stored float, while 1.3 as a double is a different number.
  double value;
};

// Every choice of every submenu, each followed by Cancel: title item 2, setup item k, the
// choice, then Back and Start Game.
TEST_F(TitleScreenTest, EverySubmenuChoiceStoresItsValueAndCancelNone) {
  const std::vector<Choice> submenus[SETTING_COUNT] = {
      {{"Gamma 1(default)", 1.0f}, {"Gamma 1.3", 1.3f}, {"Gamma 1.6", 1.6f}, {"Gamma 1.9", 1.9f}},
      {{"3 Lives", 3}, {"4 Lives", 4}, {"5 Lives(default)", 5}},
      {{"Pad speed 3", 3},
       {"Pad speed 4(default)", 4},
       {"Pad speed 5", 5},
       {"Pad speed 6", 6},
       {"Pad speed 7", 7}},
      {{"Blocks randomness 3", 3},
       {"Blocks randomness 5", 5},
       {"Blocks rand 8(default)", 8},
       {"Blocks randomness 10", 10},
       {"Blocks randomness 15", 15}},
      {{"Walls randomness 3", 3},
       {"Walls rand 5(default)", 5},
       {"Walls randomness 8", 8},
       {"Walls randomness 10", 10},
       {"Walls randomness 15", 15}},
      {{"Pad Roundness 3", 3},
       {"Pad Roundness 5(default)", 5},
       {"Pad Roundness 8", 8},
       {"Pad Roundness 10", 10},
       {"Pad Roundness 15", 15}},
  };
  for (int setting = 0; setting < SETTING_COUNT; ++setting) {
    const std::vector<Choice>& choices = submenus[setting];
    const int setupItem = setting + 1;
    // Cancel follows the last choice: item 4 for the three lives choices, item 6 for a submenu of
    // five.
    const int cancel = static_cast<int>(choices.size()) + 1;
    for (int choice = 1; choice <= cancel; ++choice) {
      const char* label = choice == cancel ? "Cancel" : choices[choice - 1].label;
      SCOPED_TRACE(testing::Message() << SETTING_NAMES[setting] << ": \"" << label << "\"");
      // Each pass needs a fresh start: the pass before ended in a running game, where Lives is
      // refused and title item 1 continues instead of starting level 1.
      StartTestMachine();
      PutSettingsOffEveryChoice();
      Settings expected = CurrentSettings();
      // The other five settings are expected to keep their values, so a choice stored in the wrong
      // setting fails too.
      if (choice != cancel) expected[setting] = choices[choice - 1].value;

      WatchingHost keys;
      SetHostLink(&keys);
      std::vector<const char*> names = {"Down", "Enter"};
      // The highlight starts on item 1, so item k takes k - 1 Downs; the submenu below is handled
      // the same way.
      for (int i = 1; i < setupItem; ++i) names.push_back("Down");
      names.push_back("Enter");
      // Key number n is pressed at n * STEP, so this is the moment of the Enter that opens the
      // submenu. For the lives setting that is key 4, at 4400 ms.
      const int64_t submenuShownAt = STEP * static_cast<int64_t>(names.size());
      for (int i = 1; i < choice; ++i) names.push_back("Down");
      names.push_back("Enter");
      // The setup menu comes back with item 1 highlighted: Up reaches Back.
      names.insert(names.end(), {"Up", "Enter", "Enter", "Space"});
      int64_t at = STEP;
      for (const char* name : names) {
        keys.Add(at, name);
        at += STEP;
      }
      // The captured locals are still alive when this runs, since TitleScreen is called further
      // down in the same pass.
      keys.At(submenuShownAt + STEP / 2, [&] {
        EXPECT_EQ(Item(choice), label);
        EXPECT_EQ(Item(cancel), "Cancel");
      });
      TitleScreen();

      EXPECT_EQ(keys.ChecksRun(), 1);
      const Settings after = CurrentSettings();
      for (int k = 0; k < SETTING_COUNT; ++k) EXPECT_EQ(after[k], expected[k]) << SETTING_NAMES[k];
      EXPECT_EQ(GameState.levelNumber, 1);
      // Ending at the last press means that every scheduled key was needed and none was missing.
      EXPECT_EQ(LogicalMs(), keys.LastPressMs());
    }
  }
}

TEST_F(TitleScreenTest, AGammaChoiceBrightensTheTitlePictureAtOnceAndCancelDoesNot) {
  GameState.startMarker = CONTINUE_MARKER;
  // Setup, Gamma, "Gamma 1.9"; then Gamma again and Cancel; Back; Continue Game.
  host.AddEvery(STEP, STEP, {"Down", "Enter", "Enter", "Up", "Up", "Enter", "Enter", "Up",
                             "Enter", "Up", "Enter", "Enter"});
  // Between key 6, which picks the gamma, and key 7, which opens the submenu again.
  host.At(STEP * 13 / 2, [] {
    EXPECT_EQ(DacAt(PROBE).red, TITLE_PROBE_AT_1_9);
    // A mark in the DAC that only a reload of the palette would wipe.
    SetDacColour(PROBE, 1, 2, 3);
  });
  // After Cancel at key 9 but before key 11 leaves setup: the mark is still there, so Cancel did
  // not load the palette.
  host.At(STEP * 21 / 2, [] {
    const DacEntry probe = DacAt(PROBE);
    EXPECT_EQ(probe.red, 1);
    EXPECT_EQ(probe.green, 2);
    EXPECT_EQ(probe.blue, 3);
  });
  TitleScreen();
  EXPECT_EQ(host.ChecksRun(), 2);
  EXPECT_EQ(GameSettings.brightness, 1.9f);
}

// During a game the Lives item only redraws the setup menu, item 1 highlighted again.
TEST_F(TitleScreenTest, LivesCannotBeChangedDuringAGame) {
  PlayUntilLevelTwo();
  // Had the Lives submenu opened, the fifth key would have chosen "3 Lives", and the final check
  // on lives would fail.
  host.AddEvery(STEP, STEP,
                {"Down", "Enter",        // Setup
                 "Down", "Enter",        // Lives: refused
                 "Enter",                // item 1 again: Gamma
                 "Down", "Enter",        // "Gamma 1.3"
                 "Up", "Enter",          // Back
                 "Enter"});              // Continue Game
  host.At(STEP * 9 / 2, [] {
    EXPECT_EQ(Item(1), "Gamma Correction");
    // Setup has seven items, six settings and Back, so its first one stands at 132 - 6 * 12 = 60.
    EXPECT_EQ(FindColour(255).top, 60) << "setup item 1 highlighted";
  });
  TitleScreen();
  EXPECT_EQ(host.ChecksRun(), 1);
  EXPECT_EQ(GameSettings.lives, 4);
  EXPECT_EQ(GameSettings.brightness, 1.3f);
  EXPECT_EQ(GameState.levelNumber, 2);
}

TEST_F(TitleScreenTest, HelpShowsItsTextClippedToThePage) {
  GameState.startMarker = CONTINUE_MARKER;
  // Two Downs and Enter have opened Help. Its 11 records start at y = 64, so record 7 is at 118,
  // record 9 at 136 and record 11 at 154.
  host.At(STEP * 7 / 2, [] {
    EXPECT_EQ(Line(7), "left, you also have to keep the ball out");
    EXPECT_EQ(Line(9), "             good luck.");
    EXPECT_EQ(Line(10), "");
    EXPECT_EQ(TextLines[11].colour, 255);
    // Record 7 of 11, 40 characters at x = -4.
    const ColourBox clipped = FindColour(243, 118, 125);
    ASSERT_TRUE(clipped.found);
    EXPECT_EQ(clipped.left, 0);
    EXPECT_EQ(clipped.right, 315);
    EXPECT_EQ(clipped.top, 118);
    EXPECT_EQ(FindColour(243, 136, 143).left, 176);  // "good luck." after 13 blanks
    EXPECT_EQ(FindColour(255, 50, 180).top, 154);
    // The band is blank behind the text; the picture stays above and below it.
    EXPECT_EQ(ReadPixel(5, 50), 0);
    EXPECT_EQ(ReadPixel(319, 180), 0);
    EXPECT_EQ(ReadPixel(5, 49), PICTURE_COLOUR);
    EXPECT_EQ(ReadPixel(5, 181), PICTURE_COLOUR);
    // Without clipping, the four columns left of x = 0 would land at 316 to 319 of row 117.
    EXPECT_EQ(ReadPixel(317, 117), 0) << "nothing wrapped into the row above";
  });
  // After Left: a key with no meaning in the menu also closes the help text, and the picture is
  // back in the band.
  host.At(STEP * 9 / 2, [] { EXPECT_EQ(ReadPixel(5, 100), PICTURE_COLOUR); });
  host.AddEvery(STEP, STEP, {"Down", "Down", "Enter", "Left", "Enter"});
  TitleScreen();
  EXPECT_EQ(host.ChecksRun(), 2);
}

TEST_F(TitleScreenTest, AboutShowsItsNineRecords) {
  GameState.startMarker = CONTINUE_MARKER;
  host.At(STEP * 7 / 2, [] {
    const char* expected[] = {"Brakkel was written by Tolvane",
                              "in the summer of 1998,on a 486(66Mhz)",
                              "my HomePage is:",
                              "http://brakkel.example.org/",
                              "~tolvane/index.html",
                              "you can e-mail me to:",
                              "tolvane@brakkel.example.org",
                              "",
                              "press any key to continue."};
    for (int record = 1; record <= 9; ++record)
      EXPECT_EQ(Line(record), expected[record - 1]) << "record " << record;
    // Nine records start at y = 73, and the last one, in the highlight colour, stands at 73 + 8 *
    // 9 = 145.
    EXPECT_EQ(FindColour(243, 50, 180).top, 73);
    EXPECT_EQ(FindColour(255, 50, 180).top, 145);
  });
  // Two Ups wrap from item 1 to 5 and on to 4; Esc closes the text, and Enter continues the game
  // from item 1.
  host.AddEvery(STEP, STEP, {"Up", "Up", "Enter", "Esc", "Enter"});
  TitleScreen();
  EXPECT_EQ(host.ChecksRun(), 1);
}

TEST_F(TitleScreenTest, QuitEndsTheProgramWithTheCreditLine) {
  host.AddEvery(STEP, STEP, {"Up", "Enter"});
  testing::internal::CaptureStdout();
  // Stays -1 if TitleScreen returns normally, which tells that apart from an exit with code 0.
  int code = -1;
  try {
    TitleScreen();
  } catch (const ProgramExit& exit) {
    code = exit.code;
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Thanks for playing Brakkel v1.2, By Tolvane.\n");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(LogicalMs(), 2 * STEP);
}

}  // namespace
