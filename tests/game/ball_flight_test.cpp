// UpdateBall's walls and core: where the ball bounces, how often it is deflected, and the
// lost ball.
#include "game/ball_flight.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/game_state.h"
#include "game/next_random.h"
#include "machine/logical_clock.h"
#include "tests/game/play_fixture.h"

namespace {

// Every test starts from the state SetUp builds, and the loops over cases call SetUp again so that
// one case leaves nothing to the next.
class BallFlightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartPlayMachine(&host);
    // Parks the segments, numbered from 1, far off the field, so the pad cannot disturb a wall or
    // core case.
    for (int i = 1; i <= PAD_SEGMENTS; ++i) PadRing[i] = PadSegment{0, -100, -100, 0};
    GameSettings.wallRandomness = 3;
  }
  void TearDown() override { StopPlayMachine(); }

  // The machine is given a pointer to this member; TearDown stops it before the fixture is
  // destroyed.
  KeyEventsHost host;
};

// How many numbers NextRandom has drawn since `from`.
int DrawsSince(uint32_t from) {
  const uint32_t now = randomState;
  randomState = from;
  for (int draws = 0; draws < 10; ++draws) {
    if (randomState == now) return draws;
    NextRandom();
  }
  return -1;
}

struct WallCase {
  float x, y, dx, dy;
  int deflections;
  bool dxPositive, dyPositive;
};

TEST_F(BallFlightTest, WallsForceTheSignAndDeflect) {
  // 4 / sqrt(2): the ball flies at 45 degrees with speed 4, far enough from both axes that a small
  // deflection cannot flip a sign.
  constexpr float D = 2.828427f;
  // The walls are at x 10 and 310 and y 10 and 230, and touching counts: 10 bounces, 10.0001 does
  // not.
  const WallCase cases[] = {
      {10, 50, -D, D, 1, true, true},
      {10.0001f, 50, -D, D, 0, false, true},
      {10, 50, D, D, 1, true, true},  // already leaving: deflected all the same
      {310, 50, D, D, 1, false, true},
      {309.999f, 50, D, D, 0, true, true},
      {50, 10, D, -D, 1, true, true},
      {50, 230, D, D, 1, true, false},
      {50, 229.999f, D, D, 0, true, true},
      {5, 5, -D, -D, 2, true, true},  // a corner: both, each with its own deflection
      {315, 235, D, D, 2, false, false},
      {-3, 120, -D, D, 1, true, true},
  };
  for (const WallCase& c : cases) {
    SetUp();
    GameState.ballX = c.x;
    GameState.ballY = c.y;
    GameState.ballDX = c.dx;
    GameState.ballDY = c.dy;
    const uint32_t before = randomState;
    UpdateBall();
    EXPECT_EQ(DrawsSince(before), c.deflections) << c.x << ", " << c.y;
    EXPECT_EQ(GameState.ballDX > 0, c.dxPositive) << c.x << ", " << c.y;
    EXPECT_EQ(GameState.ballDY > 0, c.dyPositive) << c.x << ", " << c.y;
    EXPECT_EQ(GameState.ballX, c.x) << "the walls never move the ball";
    EXPECT_EQ(GameState.ballY, c.y) << "the walls never move the ball";
    if (c.deflections == 0) {
      EXPECT_EQ(GameState.ballDX, c.dx);
      EXPECT_EQ(GameState.ballDY, c.dy);
    } else {
      // A deflection turns the velocity but keeps its length, up to float rounding.
      EXPECT_NEAR(std::hypot(GameState.ballDX, GameState.ballDY), 4.0, 1e-5);
    }
  }
}

TEST_F(BallFlightTest, WallDeflectionUsesTheWallSpread) {
  GameSettings.wallRandomness = 4;
  // Unlike the wall spread, so a turn taken from the wrong setting shows.
  GameSettings.blockRandomness = 10;
  GameState.ballX = 8;
  GameState.ballY = 50;
  // The wall makes this +4, angle 0; the turn of -2 degrees then gives about (3.998, -0.140).
  GameState.ballDX = -4;
  GameState.ballDY = 0;
  randomState = StateBeforeRandom(0);  // turned by -4 / 2
  UpdateBall();
  const double radians = -2 * static_cast<double>(DEG_TO_RAD);
  EXPECT_EQ(GameState.ballDX, static_cast<float>(std::cos(radians) * 4));
  EXPECT_EQ(GameState.ballDY, static_cast<float>(std::sin(radians) * 4));
}

struct CoreCase {
  float x, y;
  bool lost;
};

TEST_F(BallFlightTest, TheCoreEdgesAreOutside) {
  // Lost means strictly inside x 110 to 211 and y 100 to 136.
  const CoreCase cases[] = {
      {110, 118, false}, {211, 118, false},      {160, 100, false},
      {160, 136, false}, {110.0001f, 118, true}, {210.999f, 135.999f, true},
  };
  for (const CoreCase& c : cases) {
    // Also puts the lives back to 5, so each lost ball is counted alone.
    SetUp();
    GameState.ballX = c.x;
    GameState.ballY = c.y;
    GameState.ballDX = 1.5f;
    GameState.ballDY = -2.5f;
    // Queued beforehand, because UpdateBall does not return until the message is answered.
    host.Tap(LogicalMs() + 1500, "Space");  // ends the lost-ball message
    UpdateBall();
    EXPECT_EQ(GameSettings.lives, c.lost ? 4 : 5) << c.x << ", " << c.y;
    EXPECT_EQ(GameState.ballX, c.lost ? 160.0f : c.x) << c.x << ", " << c.y;
    EXPECT_EQ(GameState.ballY, c.lost ? 50.0f : c.y) << c.x << ", " << c.y;
    EXPECT_EQ(GameState.ballDX, 1.5f) << "a lost ball keeps its velocity";
    EXPECT_EQ(GameState.ballDY, -2.5f) << "a lost ball keeps its velocity";
  }
}

TEST_F(BallFlightTest, ThePadStepStillRunsAfterALostBall) {
  GameState.ballX = 160;
  GameState.ballY = 118;
  GameState.ballDX = 0;
  GameState.ballDY = 4;
  // Dropping to 2 shows that UpdateBall went on to the pad step after the loss.
  GameState.padHitCountdown = 3;
  host.Tap(LogicalMs() + 1500, "Space");
  UpdateBall();
  EXPECT_EQ(GameSettings.lives, 4);
  EXPECT_EQ(GameState.padHitCountdown, 2);
}

}  // namespace
