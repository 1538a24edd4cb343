// StartNextLevel and LoseBall: the level-start and lost-ball message screens over a dimmed
// playfield, and the game over that sends the player back to the title menu.
#include "levels/level_screens.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "assets/game_files.h"
#include "assets/palette_loader.h"
#include "game/game_state.h"
#include "levels/end_program.h"
#include "levels/level_data.h"
#include "levels/message_wait.h"
#include "ui/message_panel.h"
#include "ui/text_lines.h"
#include "ui/title_screen.h"
#include "video/display_modes.h"
#include "video/page_drawing.h"

namespace {

constexpr float MESSAGE_DIMMING = 0.7f;
constexpr float BALL_START_X = 160;
constexpr float BALL_START_Y = 50;
constexpr double BALL_START_SPEED = 4;
constexpr int16_t LIVES_AFTER_GAME_OVER = 5;
constexpr int16_t LEVEL_START_LINES = 11;
constexpr int16_t LOST_BALL_LINES = 15;
constexpr int16_t MESSAGE_COLOUR = 1;
constexpr int16_t ACCENT_COLOUR = 3;
constexpr int16_t PROMPT_COLOUR = 252;
constexpr const char* PROMPT = "press any key to continue.";

void SetLine(int record, const char* text, int16_t colour) {
  SetTextLine(record, text);
  TextLines[record].colour = colour;
}

// Records first to last get the empty text; their colours stay as they were.
void ClearLines(int first, int last) {
  for (int record = first; record <= last; ++record) SetTextLine(record, "");
}

float DimmedBrightness() {
  return static_cast<float>(static_cast<double>(MESSAGE_DIMMING) *
                            static_cast<double>(GameSettings.brightness));
}

void PutBallAndPadAtStart() {
  GameState.ballX = BALL_START_X;
  GameState.ballY = BALL_START_Y;
  for (int segment = 1; segment <= PAD_SEGMENTS; ++segment)
    PadRing[segment].trackPos = static_cast<int16_t>(4 * segment + 30);
}

// The message has been drawn and shown; once the player answers, full brightness again.
void WaitAndRestorePalette() {
  MessageWait();
  paletteDimmed = 0;
  LoadPalette(PLAY_PALETTE_FILE, GameSettings.brightness);
}

}  // namespace

void StartNextLevel() {
  paletteDimmed = 1;
  ++GameState.levelNumber;
  if (GameState.levelNumber > GameState.levelCount) EndProgram();
  LoadPalette(PLAY_PALETTE_FILE, DimmedBrightness());

  const char* name = ReadLevelName();
  // The number texts have a blank in front of the digits.
  char line[TEXT_LINE_LENGTH + 1];
  std::snprintf(line, sizeof line, "Entering Level %d of %d", GameState.levelNumber,
                GameState.levelCount);
  SetLine(1, line, MESSAGE_COLOUR);
  ClearLines(2, 2);
  std::snprintf(line, sizeof line, "'%s'", name);
  SetLine(3, line, ACCENT_COLOUR);
  ClearLines(4, 4);
  std::snprintf(line, sizeof line, " %d lives", GameSettings.lives);
  SetLine(5, line, MESSAGE_COLOUR);
  ClearLines(6, 10);
  SetLine(11, PROMPT, PROMPT_COLOUR);
  MessagePanel(LEVEL_START_LINES);
  CopyWholePage(WorkPage, ScreenPage);

  ReadLevelGrid();
  const auto diagonal = static_cast<float>(std::sqrt(BALL_START_SPEED * BALL_START_SPEED / 2));
  GameState.ballDX = diagonal;
  GameState.ballDY = diagonal;
  PutBallAndPadAtStart();
  GameState.chainLength = 0;
  WaitAndRestorePalette();
}

void LoseBall() {
  --GameSettings.lives;
  if (GameSettings.lives == 0) {
    // Game over: no message; the title menu follows at once and starts the next game.
    GameState.startMarker = START_MARKER;
    GameSettings.lives = LIVES_AFTER_GAME_OVER;
    GameState.levelNumber = 0;
    CopyWholePage(BackgroundPage, WorkPage);
    RewindLevelData();
    TitleScreen();
    return;
  }

  paletteDimmed = 1;
  LoadPalette(PLAY_PALETTE_FILE, DimmedBrightness());
  SetLine(1, "You lost the ball,", MESSAGE_COLOUR);
  SetLine(2, "try to keep it out", MESSAGE_COLOUR);
  SetLine(3, "of the screen center", MESSAGE_COLOUR);
  ClearLines(4, 4);
  char line[TEXT_LINE_LENGTH + 1];
  std::snprintf(line, sizeof line, " %d lives left", GameSettings.lives);
  SetLine(5, line, ACCENT_COLOUR);
  ClearLines(6, 14);
  SetLine(15, PROMPT, PROMPT_COLOUR);
  MessagePanel(LOST_BALL_LINES);
  CopyWholePage(WorkPage, ScreenPage);
  // The ball keeps the velocity it entered the core with.
  PutBallAndPadAtStart();
  WaitAndRestorePalette();
}
