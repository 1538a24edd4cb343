// The nine steps of a frame.
#include "game/frame_loop.h"

#include <cmath>

#include "assets/sprite_table.h"
#include "game/ball_flight.h"
#include "game/block_field.h"
#include "game/controls.h"
#include "game/frame_trace.h"
#include "game/game_state.h"
#include "game/pad_ring.h"
#include "video/display_modes.h"
#include "video/page_drawing.h"

namespace {
constexpr int16_t BALL_IMAGE_SLOT = 1;
constexpr double BALL_HALF = 5;
}  // namespace

void DrawBall() {
  const SpriteSlot& image = SpriteTable[BALL_IMAGE_SLOT];
  const auto x = static_cast<int16_t>(std::nearbyint(GameState.ballX - BALL_HALF));
  const auto y = static_cast<int16_t>(std::nearbyint(GameState.ballY - BALL_HALF));
  // The wall bands let the ball's image reach past the page's edges.
  BlitTransparentClipped(image.pixels, x, y, image.width, image.height);
}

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
