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

namespace {

bool awaitingRetrace = false;

// The loop's own retrace wait, marked for a host that saves the game; the mark goes however
// the wait ends (a host may end the program at a retrace).
void WaitFrameRetrace() {
  struct Mark {
    Mark() { awaitingRetrace = true; }
    ~Mark() { awaitingRetrace = false; }
  } mark;
  WaitRetrace();
}

}  // namespace

bool FrameLoopAwaitsRetrace() { return awaitingRetrace; }

void RunFrame() {
  CopyWholePage(WorkPage, ScreenPage);
  WaitFrameRetrace();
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
