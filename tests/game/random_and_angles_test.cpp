// NextRandom, VectorAngle and DeflectBall on their worked values.
#include <gtest/gtest.h>

#include <cmath>

#include "game/ball_flight.h"
#include "game/game_state.h"
#include "game/next_random.h"
#include "game/program_state.h"
#include "tests/game/play_fixture.h"

namespace {

// The step is state * 16598013 + 12820163 modulo 2^24. From 327680 it gives 11837123, and 11837123
// / 16777216 is 0.7055475. The tolerance of 5e-8 is smaller than one step of 2^-24, about 6e-8. A
// 24-bit state fits a float exactly, which allows the exact comparison.
TEST(NextRandom, FirstResultsFromTheStartState) {
  ResetProgramState();
  ASSERT_EQ(randomState, 327680u);
  const float expected[] = {0.7055475f, 0.5334240f, 0.5795186f, 0.2895625f, 0.3019480f};
  for (float value : expected) {
    const float r = NextRandom();
    EXPECT_NEAR(r, value, 5e-8);
    EXPECT_LT(randomState, 1u << 24);
    EXPECT_EQ(r, static_cast<float>(randomState / 16777216.0));
  }
}

TEST(NextRandom, ResetStartsTheSameSequenceAgain) {
  ResetProgramState();
  const float first = NextRandom();
  // A second draw moves the state further on, so the reset has to return to the start and not just
  // one step back.
  NextRandom();
  ResetProgramState();
  EXPECT_EQ(NextRandom(), first);
}

TEST(AngleConstants, AreThoseOfTheGamesPi) {
  EXPECT_EQ(DEG_TO_RAD, static_cast<float>(3.14 / 180.0));
  // 3.14 / 180 is 0.01744444..., so a constant cut to 0.0174444 is a different float and would
  // shift the exact results below.
  EXPECT_NE(DEG_TO_RAD, 0.0174444f);
  EXPECT_NEAR(RAD_TO_DEG, 57.32484f, 1e-5);
}

struct AngleCase {
  float x, y;
  int expected;
};

// Vectors with x below 0 get 180 added, so results run from -90 up to 270. (-4, -4) gives 45 + 180
// = 225. Straight up is -90 when x is 0, but 270 when x is a hair to the left.
TEST(VectorAngle, WholeDegreesFromRightTowardsDown) {
  const AngleCase cases[] = {
      {0, 4, 90},     {0, -4, -90},    {-4, 0, 180},      {4, -4, -45}, {-4, -4, 225},
      {0, 0, 0},      {4, 0, 0},       {-4, 4, 135},      {4, 4, 45},   {-0.0f, 4, 90},
      {1e-6f, 4, 90}, {-1e-6f, 4, 90}, {-1e-6f, -4, 270},
  };
  for (const AngleCase& c : cases)
    EXPECT_EQ(VectorAngle(c.x, c.y), c.expected) << "(" << c.x << ", " << c.y << ")";
}

// The direction snapped to whole degrees and turned by r * spread - spread / 2.
struct DeflectCase {
  float dx, dy;
  int spread;
  uint32_t random24;  // NextRandom returns random24 / 2^24
  // The snapped angle plus the turn, rounded to a whole degree with halves going to the even one.
  int expectedDegrees;
};

TEST(DeflectBall, TurnsByTheRandomShareOfTheSpreadAtSpeedFour) {
  const DeflectCase cases[] = {
      {0, 3, 5, 1u << 23, 90},       // r = 0.5: no turn, but whole degree and speed 4
      {4, 0, 5, 0, -2},              // -2.5 rounds to the even -2, used unchanged
      {4, 0, 5, (1u << 24) - 1, 2},  // just under 2.5
      {4, 0, 8, 0, -4},              // -4 exactly
      {4, 0, 15, 3u << 22, 4},       // 0.75 * 15 - 7.5 = 3.75
      {-4, -4, 10, 1u << 22, 222},   // 225 + 2.5 - 5 = 222.5, to the even 222
      {0.3f, 2, 3, 1u << 23, 82},    // atan(2 / 0.3) is 81.51 of the game's degrees
  };
  ResetProgramState();
  for (const DeflectCase& c : cases) {
    GameState.ballDX = c.dx;
    GameState.ballDY = c.dy;
    // Sets the generator one step back, so the draw inside DeflectBall gives exactly the listed
    // value. The check after the call also shows that it draws exactly once.
    randomState = StateBeforeRandom(c.random24);
    DeflectBall(static_cast<int16_t>(c.spread));
    EXPECT_EQ(randomState, c.random24);
    // The same double arithmetic as the game's, narrowed to float last, so the results can be
    // compared exactly.
    const double radians = c.expectedDegrees * static_cast<double>(DEG_TO_RAD);
    EXPECT_EQ(GameState.ballDX, static_cast<float>(std::cos(radians) * 4))
        << c.dx << "," << c.dy << " spread " << c.spread;
    EXPECT_EQ(GameState.ballDY, static_cast<float>(std::sin(radians) * 4))
        << c.dx << "," << c.dy << " spread " << c.spread;
  }
}

TEST(DeflectBall, StraightDownComesOutSlightlyOffBecauseOfThePi) {
  ResetProgramState();
  GameState.ballDX = 0;
  GameState.ballDY = 3;
  randomState = StateBeforeRandom(1u << 23);
  DeflectBall(5);
  // 90 degrees become 90 * 3.14 / 180 = 1.57 radians, a little short of a quarter turn. The cosine
  // is about 0.0008, times speed 4 is 0.0032.
  EXPECT_NEAR(GameState.ballDX, 0.0032, 0.00005);
  EXPECT_NEAR(GameState.ballDY, 4.0000, 0.00005);
  EXPECT_NE(GameState.ballDX, 0.0f);
}

TEST(DeflectBall, AnglesPastTwoHundredSeventyAreKept) {
  // 266 + 7.4999991 = 273.4999991 -> 273, not -87: with the game's pi the two differ.
  ResetProgramState();
  GameState.ballDX = -0.3f;
  GameState.ballDY = -4;
  // Confirms the starting angle the worked sum relies on: about 86 degrees for the slope, plus 180
  // because x is negative.
  ASSERT_EQ(VectorAngle(GameState.ballDX, GameState.ballDY), 266);
  randomState = StateBeforeRandom((1u << 24) - 1);
  DeflectBall(15);
  const double radians = 273 * static_cast<double>(DEG_TO_RAD);
  EXPECT_EQ(GameState.ballDX, static_cast<float>(std::cos(radians) * 4));
  EXPECT_EQ(GameState.ballDY, static_cast<float>(std::sin(radians) * 4));
  // 273 and -87 are 360 degrees apart, which is 6.28 in the game's radians and not a full turn, so
  // their cosines differ. Folding the angle into a smaller range would change the ball's path.
  EXPECT_NE(GameState.ballDX,
            static_cast<float>(std::cos(-87 * static_cast<double>(DEG_TO_RAD)) * 4));
}

}  // namespace
