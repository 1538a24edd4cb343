// The ball against the pad: the touch test, the segment order and the tilted mirror bounce.
#include "game/pad_collision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/ball_flight.h"
#include "game/game_state.h"
#include "tests/game/play_fixture.h"

namespace {

class PadCollisionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartPlayMachine();
    // Every segment far out of reach unless a test places it.
    for (int i = 1; i <= PAD_SEGMENTS; ++i) PadRing[i] = PadSegment{0, -100, -100, 0};
  }
  void TearDown() override { StopPlayMachine(); }

  // Segment i with its image's top-left corner at the ball's.
  static void PlaceUnderBall(int i, int16_t normalAngle) {
    PadRing[i].screenX = static_cast<int16_t>(GameState.ballX - 5);
    PadRing[i].screenY = static_cast<int16_t>(GameState.ballY - 5);
    PadRing[i].normalAngle = normalAngle;
  }
};

struct BounceCase {
  float dx, dy;
  int segment;
  int16_t normalAngle;
  double outDX, outDY;
};

TEST_F(PadCollisionTest, MirrorsAboutTheNormalTiltedBySegment) {
  const BounceCase cases[] = {
      {0, 4, 5, 270, -0.0223, -3.9999},
      {0, 4, 10, 270, 1.6694, -3.6350},
      {0, 4, 1, 270, -1.3883, -3.7513},
      {0, -4, 5, 270, 0.0159, 4.0000},  // from the core side: sent towards the core
      {-4, 0, 5, 0, 4, 0},
  };
  for (const BounceCase& c : cases) {
    SetUp();
    GameState.ballX = 60;
    GameState.ballY = 60;
    GameState.ballDX = c.dx;
    GameState.ballDY = c.dy;
    PlaceUnderBall(c.segment, c.normalAngle);
    PadStep();
    const std::string what = "(" + std::to_string(c.dx) + ", " + std::to_string(c.dy) +
                             ") on segment " + std::to_string(c.segment);
    EXPECT_NEAR(GameState.ballDX, c.outDX, 0.00005) << what;
    EXPECT_NEAR(GameState.ballDY, c.outDY, 0.00005) << what;
    EXPECT_EQ(GameState.padHitCountdown, 8) << what;
    EXPECT_EQ(GameState.padRadius, 19) << what;
    EXPECT_EQ(GameState.ballX, 60.0f) << "the position stays";
  }
}

struct TouchCase {
  float ballX, ballY;
  bool touches;
};

// Segment 3 with its image at (100, 100): the ball's image corner (ballX - 5, ballY - 5).
TEST_F(PadCollisionTest, TouchesUpToASquaredDistanceOfOneHundred) {
  const TouchCase cases[] = {
      {111, 113, true},                                                  // (6, 8): exactly 100
      {105, 115, true},                                                  // (0, 10)
      {115, 105, true},                                                  // (10, 0)
      {115.0001f, 105, false}, {111.0001f, 113, false}, {99, 97, true},  // (-6, -8)
      {97, 97, false},                                                   // (-8, -8): 128
  };
  for (const TouchCase& c : cases) {
    SetUp();
    PadRing[3] = PadSegment{0, 100, 100, 270};
    GameState.ballX = c.ballX;
    GameState.ballY = c.ballY;
    GameState.ballDX = 0;
    GameState.ballDY = 4;
    PadStep();
    EXPECT_EQ(GameState.padHitCountdown, c.touches ? 8 : 0) << c.ballX << ", " << c.ballY;
  }
}

TEST_F(PadCollisionTest, TheLowerNumberedOfTwoTouchedSegmentsDecides) {
  GameState.ballX = 60;
  GameState.ballY = 60;
  GameState.ballDX = -4;
  GameState.ballDY = 0;
  PadRing[4] = PadSegment{0, 57, 55, 0};    // 2 to the right of the ball's corner
  PadRing[5] = PadSegment{0, 55, 55, 180};  // right under it
  PadStep();
  // Segment 4 (normal 0, tilt -5): a = 0, q = 5, e = -5.
  const double radians = -5 * static_cast<double>(DEG_TO_RAD);
  EXPECT_EQ(GameState.ballDX, static_cast<float>(std::cos(radians) * 4));
  EXPECT_EQ(GameState.ballDY, static_cast<float>(std::sin(radians) * 4));
}

TEST_F(PadCollisionTest, NegativeNormalsAndSumsKeepTheirSignUnderMod) {
  // Segment 1, roundness 15: a = VectorAngle(0, -4) = -90, q = (-90 + 60) MOD 360 = -30;
  // normal -450 MOD 360 = -90, e = -180 + 30 = -150.
  GameSettings.padRoundness = 15;
  GameState.ballX = 60;
  GameState.ballY = 60;
  GameState.ballDX = 0;
  GameState.ballDY = 4;
  PlaceUnderBall(1, -450);
  PadStep();
  const double radians = -150 * static_cast<double>(DEG_TO_RAD);
  EXPECT_EQ(GameState.ballDX, static_cast<float>(std::cos(radians) * 4));
  EXPECT_EQ(GameState.ballDY, static_cast<float>(std::sin(radians) * 4));
}

TEST_F(PadCollisionTest, NoTestWhileThePauseRuns) {
  GameState.ballX = 60;
  GameState.ballY = 60;
  GameState.ballDX = 0;
  GameState.ballDY = 4;
  PlaceUnderBall(5, 270);
  GameState.padHitCountdown = 3;
  PadStep();
  EXPECT_EQ(GameState.padHitCountdown, 2);
  EXPECT_EQ(GameState.ballDY, 4.0f);
  EXPECT_EQ(GameState.padRadius, 20);
}

}  // namespace
