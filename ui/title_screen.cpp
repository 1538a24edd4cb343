// TitleScreen: the title menu over the title picture, the setup menu with its six submenus,
// the help and about texts, and the way back into play.
#include "ui/title_screen.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "assets/background_loader.h"
#include "assets/game_files.h"
#include "assets/palette_loader.h"
#include "assets/sprite_table.h"
#include "game/game_state.h"
#include "levels/end_program.h"
#include "levels/level_screens.h"
#include "machine/keyboard.h"
#include "ui/menu_widget.h"
#include "ui/message_panel.h"
#include "ui/text_lines.h"
#include "video/display_modes.h"
#include "video/page_drawing.h"
#include "video/text_drawing.h"

namespace {

// The states of the loop in TitleScreen: each Run function returns the one to go to next. Leave
// ends the loop and Quit the program; the six values ending in Menu are looked up in Submenus.
enum class Screen {
  Title,
  Setup,
  GammaMenu,
  LivesMenu,
  PadSpeedMenu,
  BlockRandomnessMenu,
  WallRandomnessMenu,
  PadRoundnessMenu,
  Help,
  About,
  Leave,
  Quit,
};

constexpr int16_t HIGHLIGHT_COLOUR = 255;
constexpr int16_t NORMAL_COLOUR = 243;
constexpr int16_t ITEM_SPACING = 4;
constexpr const char* LAYOUT = "center";
constexpr uint16_t TITLE_LINE_COLOUR = 162;
constexpr const char* TITLE_LINE = "Brakkel v1.2, By Tolvane";
constexpr int16_t TITLE_LINE_X = 71;
constexpr int16_t TITLE_LINE_Y = 230;

// TitleBox, blanked behind the setup menu and each submenu.
constexpr int16_t TITLE_BOX_LEFT = 60, TITLE_BOX_RIGHT = 260;
// The seven setup items stand at y = 60 to 132, twelve rows apart. A label of 25 characters is the
// widest that fits: 200 pixels from x = 60, with its shadow ending at 260.
constexpr int16_t TITLE_BOX_TOP = 50, TITLE_BOX_BOTTOM = 150;
// The band behind the help and about texts, across the full width.
constexpr int16_t TEXT_BAND_LEFT = 0, TEXT_BAND_RIGHT = 319;
// The help text's 11 records start at y = 64 to 154 in MessagePanel, nine rows apart, so they fall
// inside the band.
constexpr int16_t TEXT_BAND_TOP = 50, TEXT_BAND_BOTTOM = 180;

// Entry n - 1 of a menu table belongs to item n of the widget, as items count from 1.
struct MenuEntry {
  const char* label;
  Screen next;
};

// Item 1's label is the start marker followed by " Game".
constexpr MenuEntry TitleMenu[] = {
    {nullptr, Screen::Leave},
    {"Setup", Screen::Setup},
    {"How to play", Screen::Help},
    {"About Brakkel", Screen::About},
    {"Quit", Screen::Quit},
};

constexpr MenuEntry SetupMenu[] = {
    {"Gamma Correction", Screen::GammaMenu},
    {"Lives", Screen::LivesMenu},
    {"Pad speed", Screen::PadSpeedMenu},
    {"Block surface randomness", Screen::BlockRandomnessMenu},
    {"Wall surface randomness", Screen::WallRandomnessMenu},
    {"Pad virtual roundness", Screen::PadRoundnessMenu},
    {"Back", Screen::Title},
};

// The value is a double so that one table type serves both the fractional gammas and the
// whole-number settings.
struct SettingChoice {
  const char* label;
  double value;
};

// The room for choices in each Submenu, without "Cancel". A menu with fewer choices leaves the
// rest zeroed, and choiceCount keeps them from being shown.
constexpr int MAX_CHOICES = 5;

// One setup submenu: its choices, followed by "Cancel", and the setting they store into
// (a whole-number setting, or the brightness).
struct Submenu {
  Screen screen;
  SettingChoice choices[MAX_CHOICES];
  int16_t choiceCount;
  // Each entry sets exactly one of these two member pointers. RunSubmenu tests realSetting and,
  // when that is null, uses wholeSetting without a test of its own.
  int16_t GameSettingsRecord::*wholeSetting;
  float GameSettingsRecord::*realSetting;
};

constexpr Submenu Submenus[] = {
    {Screen::GammaMenu,
     {{"Gamma 1(default)", 1.0}, {"Gamma 1.3", 1.3}, {"Gamma 1.6", 1.6}, {"Gamma 1.9", 1.9}},
     4,
     nullptr,
     &GameSettingsRecord::brightness},
    {Screen::LivesMenu,
     {{"3 Lives", 3}, {"4 Lives", 4}, {"5 Lives(default)", 5}},
     3,
     &GameSettingsRecord::lives,
     nullptr},
    {Screen::PadSpeedMenu,
     {{"Pad speed 3", 3},
      {"Pad speed 4(default)", 4},
      {"Pad speed 5", 5},
      {"Pad speed 6", 6},
      {"Pad speed 7", 7}},
     5,
     &GameSettingsRecord::padSpeed,
     nullptr},
    {Screen::BlockRandomnessMenu,
     {{"Blocks randomness 3", 3},
      {"Blocks randomness 5", 5},
      {"Blocks rand 8(default)", 8},
      {"Blocks randomness 10", 10},
      {"Blocks randomness 15", 15}},
     5,
     &GameSettingsRecord::blockRandomness,
     nullptr},
    {Screen::WallRandomnessMenu,
     {{"Walls randomness 3", 3},
      {"Walls rand 5(default)", 5},
      {"Walls randomness 8", 8},
      {"Walls randomness 10", 10},
      {"Walls randomness 15", 15}},
     5,
     &GameSettingsRecord::wallRandomness,
     nullptr},
    {Screen::PadRoundnessMenu,
     {{"Pad Roundness 3", 3},
      {"Pad Roundness 5(default)", 5},
      {"Pad Roundness 8", 8},
      {"Pad Roundness 10", 10},
      {"Pad Roundness 15", 15}},
     5,
     &GameSettingsRecord::padRoundness,
     nullptr},
};

// A record of a text screen; KEEP_COLOUR leaves the record's colour as it was.
constexpr int16_t KEEP_COLOUR = -1;
struct TextScreenLine {
  const char* text;
  int16_t colour;
};

// Record 7 is exactly 40 characters, all that a TextLine holds; SetTextLine cuts anything longer.
constexpr TextScreenLine HelpText[] = {
    {"The aim of Brakkel is to clear", 243},
    {"all blocks using the ball, but to", 243},
    {"clear then you have to hit 3 blocks", 243},
    {"of the same color in a sequence.", 243},
    {"to controle the ball you have a pad", 243},
    {"wich you can move by pressing right or", 243},
    {"left, you also have to keep the ball out", 243},
    {"of the screen center,", 243},
    {"             good luck.", 243},
    {"", KEEP_COLOUR},
    {"press any key to continue.", 255},
};

constexpr TextScreenLine AboutText[] = {
    {"Brakkel was written by Tolvane", 243},
    {"in the summer of 1998,on a 486(66Mhz)", 243},
    {"my HomePage is:", 243},
    {"http://brakkel.example.org/", 243},
    {"~tolvane/index.html", 243},
    {"you can e-mail me to:", 243},
    {"tolvane@brakkel.example.org", 243},
    {"", KEEP_COLOUR},
    {"press any key to continue.", 255},
};

// Takes the item count from the array's type, so it follows when an entry is added to a menu.
template <size_t N>
constexpr int16_t CountOf(const MenuEntry (&)[N]) {
  return static_cast<int16_t>(N);
}

// Waits for a choice and returns 1 to itemCount. The callers index their tables with the result
// less one, so LAYOUT must stay the one layout MenuWidget accepts: for any other it returns 0.
int16_t ShowMenu(int16_t itemCount) {
  return MenuWidget(itemCount, HIGHLIGHT_COLOUR, NORMAL_COLOUR, LAYOUT, ITEM_SPACING);
}

// The bottom row is included: 50 to 150 paints 101 rows.
void BlankRows(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  for (int16_t y = top; y <= bottom; ++y) PaintLine(left, y, right, y, 0);
}

void BlankTitleBox() { BlankRows(TITLE_BOX_LEFT, TITLE_BOX_TOP, TITLE_BOX_RIGHT, TITLE_BOX_BOTTOM); }

// LeaveForPlay replaces the start marker with CONTINUE_MARKER, so a game counts as running for as
// long as that marker stays.
bool NoGameRunning() { return GameState.startMarker == START_MARKER; }

Screen RunTitle() {
  // Loaded again at each return to the title, because the setup menu and the text screens blank
  // parts of the page.
  LoadBackground(TITLE_PICTURE_FILE);
  const auto length = static_cast<int16_t>(std::strlen(TITLE_LINE));
  // The shadow goes first so that the text lies over it.
  TextTransparent(TITLE_LINE, length, TITLE_LINE_X + 1, TITLE_LINE_Y + 1, SHADOW_COLOUR);
  TextTransparent(TITLE_LINE, length, TITLE_LINE_X, TITLE_LINE_Y, TITLE_LINE_COLOUR);
  char firstLabel[MENU_ITEM_LENGTH + 1];
  std::snprintf(firstLabel, sizeof firstLabel, "%s Game", StartMarkerText(GameState.startMarker));
  SetMenuItem(1, firstLabel);
  // Starts at 2: item 1 was built above from the marker, and its label in the table is null, which
  // SetMenuItem cannot take.
  for (int16_t item = 2; item <= CountOf(TitleMenu); ++item)
    SetMenuItem(item, TitleMenu[item - 1].label);
  const int16_t chosen = ShowMenu(CountOf(TitleMenu));
  return TitleMenu[chosen - 1].next;
}

// Choosing Lives during a game returns Setup again, so the menu is simply redrawn with its first
// item highlighted.
Screen RunSetup() {
  BlankTitleBox();
  for (int16_t item = 1; item <= CountOf(SetupMenu); ++item)
    SetMenuItem(item, SetupMenu[item - 1].label);
  const int16_t chosen = ShowMenu(CountOf(SetupMenu));
  const Screen next = SetupMenu[chosen - 1].next;
  // The lives left cannot be changed in the middle of a game.
  if (next == Screen::LivesMenu && !NoGameRunning()) return Screen::Setup;
  return next;
}

// Every way out leads back to the setup menu; only "Cancel" leaves the setting as it was.
Screen RunSubmenu(const Submenu& submenu) {
  BlankTitleBox();
  for (int16_t item = 1; item <= submenu.choiceCount; ++item)
    SetMenuItem(item, submenu.choices[item - 1].label);
  // "Cancel" takes the item after the last choice: 5 for the four gammas, 6 for a menu with five
  // choices.
  const auto cancel = static_cast<int16_t>(submenu.choiceCount + 1);
  SetMenuItem(cancel, "Cancel");
  const int16_t chosen = ShowMenu(cancel);
  if (chosen == cancel) return Screen::Setup;
  const double value = submenu.choices[chosen - 1].value;
  if (submenu.realSetting != nullptr) {
    GameSettings.*submenu.realSetting = static_cast<float>(value);
    // The title picture takes the new brightness at once.
    LoadPalette(TITLE_PALETTE_FILE, GameSettings.brightness);
  } else {
    // The values of these submenus are whole numbers, so the cast loses nothing.
    GameSettings.*submenu.wholeSetting = static_cast<int16_t>(value);
  }
  return Screen::Setup;
}

// Fills the shared records from 1 up, so N may be at most TEXT_LINE_COUNT. Records beyond N keep
// their old text, but MessagePanel is told to stop at N.
template <size_t N>
Screen RunTextScreen(const TextScreenLine (&lines)[N]) {
  BlankRows(TEXT_BAND_LEFT, TEXT_BAND_TOP, TEXT_BAND_RIGHT, TEXT_BAND_BOTTOM);
  for (size_t i = 0; i < N; ++i) {
    const int record = static_cast<int>(i) + 1;
    SetTextLine(record, lines[i].text);
    // KEEP_COLOUR goes with the empty lines, which MessagePanel skips, so their colour is never
    // used.
    if (lines[i].colour != KEEP_COLOUR) TextLines[record].colour = lines[i].colour;
  }
  MessagePanel(static_cast<int16_t>(N));
  // Any key, an extended one included.
  while (TakeKey().empty()) {
  }
  return Screen::Title;
}

// Returns null for a screen without a submenu. TitleScreen uses the result untested, so a new
// submenu screen needs its entry in Submenus too.
const Submenu* FindSubmenu(Screen screen) {
  for (const Submenu& submenu : Submenus)
    if (submenu.screen == screen) return &submenu;
  return nullptr;
}

// Shows ScreenPage while drawing moves to WorkPage, and swaps the title palette for the play
// palette at the chosen brightness. A game already running goes on without a new level being
// started.
void LeaveForPlay() {
  ClearPage(0);
  ShowPage(ScreenPage);
  SetDrawPage(WorkPage);
  LoadPalette(PLAY_PALETTE_FILE, GameSettings.brightness);
  if (NoGameRunning()) StartNextLevel();
  // Must follow the test above: set any earlier, the marker would make NoGameRunning false and a
  // new game would never get its first level.
  GameState.startMarker = CONTINUE_MARKER;
}

}  // namespace

void TitleScreen() {
  // Everything from here on is drawn straight onto the page on display.
  SetDrawPage(ScreenPage);
  ShowPage(ScreenPage);
  ClearPage(0);
  LoadPalette(TITLE_PALETTE_FILE, GameSettings.brightness);

  // Each pass runs one screen until the player leaves it and takes the next screen from its
  // result. Only Leave returns to the caller.
  Screen screen = Screen::Title;
  for (;;) {
    switch (screen) {
      case Screen::Title:
        screen = RunTitle();
        break;
      case Screen::Setup:
        screen = RunSetup();
        break;
      case Screen::Help:
        screen = RunTextScreen(HelpText);
        break;
      case Screen::About:
        screen = RunTextScreen(AboutText);
        break;
      case Screen::Leave:
        LeaveForPlay();
        return;
      case Screen::Quit:
        // No break follows, so this relies on EndProgram not returning; the default case would
        // find no submenu for Quit.
        EndProgram();
      default:
        // The six submenu screens arrive here, each with an entry in Submenus.
        screen = RunSubmenu(*FindSubmenu(screen));
        break;
    }
  }
}
