#include "game/ball_image.h"

#include <cmath>

#include "assets/sprite_table.h"
#include "game/game_state.h"
#include "video/page_drawing.h"

namespace {
constexpr int16_t BALL_IMAGE_SLOT = 1;
}  // namespace

void DrawBall() {
  const SpriteSlot& image = SpriteTable[BALL_IMAGE_SLOT];
  const auto x = static_cast<int16_t>(std::nearbyint(GameState.ballX - BALL_HALF_SIZE));
  const auto y = static_cast<int16_t>(std::nearbyint(GameState.ballY - BALL_HALF_SIZE));
  // The wall bands let the ball's image reach past the page's edges.
  BlitTransparentClipped(image.pixels, x, y, image.width, image.height);
}
