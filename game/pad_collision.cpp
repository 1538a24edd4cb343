// The pad step of UpdateBall: the release and pause, or the segment test and bounce.
#include "game/pad_collision.h"

#include "game/ball_flight.h"
#include "game/game_state.h"
#include "game/pad_ring.h"

namespace {

constexpr double TOUCH_DISTANCE_SQUARED = 100;

// The first segment in ring order whose image touches the ball's, or 0.
int TouchedSegment() {
  for (int i = 1; i <= PAD_SEGMENTS; ++i) {
    const double dx = static_cast<double>(GameState.ballX) - BALL_HALF_SIZE - PadRing[i].screenX;
    const double dy = static_cast<double>(GameState.ballY) - BALL_HALF_SIZE - PadRing[i].screenY;
    if (dx * dx + dy * dy <= TOUCH_DISTANCE_SQUARED) return i;
  }
  return 0;
}

}  // namespace

void PadStep() {
  if (GameState.padHitCountdown != 0) {
    ReleasePadRing();
    return;
  }
  const int i = TouchedSegment();
  if (i == 0) return;
  const int16_t a = VectorAngle(-GameState.ballDX, -GameState.ballDY);
  // Tilting the incoming direction before the mirror turns the outgoing one the other way,
  // so the straight chain of segments bounces like a rounded pad.
  const auto q = static_cast<int16_t>((a + (MIDDLE_SEGMENT - i) * GameSettings.padRoundness) % 360);
  const auto e = static_cast<int16_t>(2 * (PadRing[i].normalAngle % 360) - q);
  SetBallDirection(e);
  SqueezePadRing();
}
