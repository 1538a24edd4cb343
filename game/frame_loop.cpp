// The nine steps of a frame.
#include "game/frame_loop.h"

#include "game/ball_flight.h"
#include "game/ball_image.h"
#include "game/block_field.h"
#include "game/controls.h"
#include "game/frame_trace.h"
#include "game/game_state.h"
#include "game/pad_ring.h"
#include "video/display_modes.h"
#include "video/page_drawing.h"

void RunFrame() {
  CopyWholePage(WorkPage, ScreenPage);
  WaitRetrace();
  CopyWholePage(BackgroundPage, WorkPage);
  ReadControls();
  UpdateBlockField();
  UpdatePadRing();
  UpdateBall();
  GameState.ballX = static_cast<float>(static_cast<double>(GameState.ballX) + GameState.ballDX);
  GameState.ballY = static_cast<float>(static_cast<double>(GameState.ballY) + GameState.ballDY);
  DrawBall();
  WriteFrameTrace();
}
