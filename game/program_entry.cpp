// ProgramEntry, the start-up sequence and the endless frame loop, and RunProgram around it.
#include "game/program_entry.h"

#include <cassert>
#include <cstdint>

#include "assets/font_loader.h"
#include "assets/game_files.h"
#include "assets/palette_loader.h"
#include "assets/sprite_table.h"
#include "game/frame_loop.h"
#include "game/game_state.h"
#include "game/pad_ring.h"
#include "game/program_state.h"
#include "levels/end_program.h"
#include "levels/level_data.h"
#include "levels/level_screens.h"
#include "machine/program_end.h"
#include "ui/title_screen.h"
#include "video/display_modes.h"
#include "video/page_drawing.h"

namespace {

// A failed mode set ends the program silently; the code tells a caller it did not run.
constexpr int MODE_FAILURE_EXIT_CODE = 1;

int16_t startLevel = 0;

// The settings and the pad track's size at their start values.
void SetStartSettings() {
  GameSettings = GameSettingsRecord{};
  SetPadTrackSize(PAD_START_RADIUS);
}

// Play begins at the start level's message as if the title's first item had been chosen
// with the level before it just cleared.
void StartAtLevel(int16_t level) {
  ShowPage(ScreenPage);
  SetDrawPage(WorkPage);
  MoveToLevel(level);
  GameState.levelNumber = static_cast<int16_t>(level - 1);
  StartNextLevel();
  GameState.startMarker = CONTINUE_MARKER;
}

}  // namespace

void SetStartLevel(int16_t level) { startLevel = level; }

int16_t StartLevel() { return startLevel; }

void ProgramEntry() {
  GameState.levelCount = ReadLevelCount();
  SetStartSettings();
  if (OpenMode(PLAY_MODE) == 0) EndProgramWithCode(MODE_FAILURE_EXIT_CODE);
  LoadFont(FONT_FILE);
  LoadAllSprites();
  CopyWholePage(BackgroundPage, WorkPage);
  GameState.startMarker = START_MARKER;
  if (startLevel == 0) {
    TitleScreen();
  } else {
    assert(startLevel >= 1 && startLevel <= GameState.levelCount);
    StartAtLevel(startLevel);
  }
  for (;;) RunFrame();
}

namespace {

int RunToItsEnd(void (*program)()) {
  // A closed window ends the game as Quit does.
  SetQuitHandler([] { EndProgram(); });
  try {
    program();
  } catch (const ProgramExit& exit) {
    return exit.code;
  }
  return 0;  // never reached: the program ends only by ProgramExit
}

}  // namespace

int RunProgram() {
  ResetProgramState();
  return RunToItsEnd(ProgramEntry);
}

int ResumeProgram() {
  return RunToItsEnd([] {
    for (;;) RunFrame();
  });
}
