// UpdateBall's walls and core, VectorAngle and DeflectBall.
#include "game/ball_flight.h"

#include <cmath>

#include "game/game_state.h"
#include "game/next_random.h"
#include "game/pad_collision.h"
#include "levels/level_screens.h"

namespace {

constexpr float CORE_LEFT = 110, CORE_RIGHT = 211;
constexpr float CORE_TOP = 100, CORE_BOTTOM = 136;
// atan needs some x; the velocity itself keeps its 0.
constexpr float ZERO_SUBSTITUTE = 0.0001f;

bool InCore(float x, float y) {
  return x > CORE_LEFT && x < CORE_RIGHT && y > CORE_TOP && y < CORE_BOTTOM;
}

}  // namespace

int16_t VectorAngle(float x, float y) {
  if (x == 0) x = ZERO_SUBSTITUTE;
  const double ratio = static_cast<double>(y) / static_cast<double>(x);
  auto d = static_cast<int16_t>(std::nearbyint(std::atan(ratio) * static_cast<double>(RAD_TO_DEG)));
  if (x < 0) d = static_cast<int16_t>(d + 180);
  return static_cast<int16_t>(d % 360);
}

void SetBallDirection(int32_t e) {
  const double radians = static_cast<double>(e) * static_cast<double>(DEG_TO_RAD);
  GameState.ballDX = static_cast<float>(std::cos(radians) * static_cast<double>(BALL_SPEED));
  GameState.ballDY = static_cast<float>(std::sin(radians) * static_cast<double>(BALL_SPEED));
}

void DeflectBall(int16_t spread) {
  const int16_t a = VectorAngle(GameState.ballDX, GameState.ballDY);
  const float r = NextRandom();
  const double t = a + (static_cast<double>(r) * spread - spread / 2.0);
  const auto n = static_cast<int32_t>(std::nearbyint(t));
  SetBallDirection(n % 360);
}

void UpdateBall() {
  // The walls turn only the velocity; a ball still in the band next frame is turned again.
  const float x = GameState.ballX;
  if (x <= LEFT_WALL) {
    GameState.ballDX = std::fabs(GameState.ballDX);
    DeflectBall(GameSettings.wallRandomness);
  } else if (x >= RIGHT_WALL) {
    GameState.ballDX = -std::fabs(GameState.ballDX);
    DeflectBall(GameSettings.wallRandomness);
  }
  const float y = GameState.ballY;
  if (y <= TOP_WALL) {
    GameState.ballDY = std::fabs(GameState.ballDY);
    DeflectBall(GameSettings.wallRandomness);
  } else if (y >= BOTTOM_WALL) {
    GameState.ballDY = -std::fabs(GameState.ballDY);
    DeflectBall(GameSettings.wallRandomness);
  }
  if (InCore(GameState.ballX, GameState.ballY)) LoseBall();
  // Also after a lost ball, against the segments as this frame placed them.
  PadStep();
}
