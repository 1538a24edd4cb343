// The pad track, the moves and wraps of UpdatePadRing, the squeeze and the release.
#include "game/pad_ring.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/ball_flight.h"
#include "game/game_state.h"
#include "game/pad_collision.h"
#include "tests/game/play_fixture.h"
#include "video/display_modes.h"

namespace {

// Follows the pad's ten segments round a closed track, from a position along it to a place, a
// normal angle and pixels on WorkPage. The track surrounds a rectangle of 101 x 36 at distance r,
// with straight runs joined by quarter arcs. UpdatePadRing moves, wraps and draws the segments
// with the radius in force; PadStep, called after it, tests the ball and may change that radius,
// so a squeeze shows only at the next update.
class PadRingTest : public ::testing::Test {
 protected:
  void SetUp() override { StartPlayMachine(); }
  void TearDown() override { StopPlayMachine(); }

  // The three fields belong together: an arc is 2r units long and each unit is worth 90 / 2r
  // degrees, 2.25 at r = 20.
  static void SetRadius(int16_t r) {
    GameState.padRadius = r;
    GameState.padArcLength = static_cast<int16_t>(2 * r);
    GameState.padArcScale = static_cast<float>(90.0 / GameState.padArcLength);
  }
  static void PutSegmentsAround(int16_t middle) {
    for (int i = 1; i <= PAD_SEGMENTS; ++i)
      PadRing[i].trackPos = static_cast<int16_t>(middle + 4 * i - 20);
  }
};

struct TrackCase {
  int16_t r, p;
  int16_t x, y, angle;
};

// Both ends of every section, and points inside the arcs.
TEST_F(PadRingTest, TrackPlacesAtTheSectionEnds) {
  // At r = 20 the first arc unit, 102, has the angle -90 + 2.25 = -87.75, rounded to -88. The top
  // run reports 270, the same direction as -90, so the number jumps between 101 and 102.
  const TrackCase cases[] = {
      {20, 0, 0, -20, 270},     {20, 101, 101, -20, 270}, {20, 102, 102, -20, -88},
      {20, 120, 115, -15, -47}, {20, 140, 121, -1, -2},   {20, 141, 121, 0, 0},
      {20, 177, 121, 36, 0},    {20, 178, 121, 37, 2},    {20, 200, 113, 52, 52},
      {20, 216, 102, 56, 88},   {20, 217, 101, 56, 90},   {20, 318, 0, 56, 90},
      {20, 319, -1, 56, 92},    {20, 357, -20, 37, 178},  {20, 358, -20, 36, 180},
      {20, 394, -20, 0, 180},   {20, 395, -20, -1, 182},  {20, 433, -1, -20, 268},
      {19, 101, 101, -19, 270}, {19, 102, 102, -19, -88}, {19, 138, 120, -1, -2},
      {19, 139, 120, 0, 0},     {19, 175, 120, 36, 0},    {19, 176, 120, 37, 2},
      {19, 212, 102, 55, 88},   {19, 213, 101, 55, 90},   {19, 314, 0, 55, 90},
      {19, 315, -1, 55, 92},    {19, 351, -19, 37, 178},  {19, 352, -19, 36, 180},
      {19, 388, -19, 0, 180},   {19, 389, -19, -1, 182},  {19, 425, -1, -19, 268},
  };
  for (const TrackCase& c : cases) {
    SetRadius(c.r);
    const TrackPlace place = PlaceOnTrack(c.p);
    EXPECT_EQ(place.x, c.x) << "r " << c.r << " p " << c.p;
    EXPECT_EQ(place.y, c.y) << "r " << c.r << " p " << c.p;
    EXPECT_EQ(place.normalAngle, c.angle) << "r " << c.r << " p " << c.p;
  }
}

// Every place on the arcs, for every radius the squeeze can leave, is the whole degree's cos
// and sin worked out there and then, round the arc's corner: the angle of an arc lies inside
// one quarter, the runs' normals are the quarters' ends.
TEST_F(PadRingTest, ArcPlacesComeFromTheWholeDegreeItself) {
  int arcPlaces = 0;
  for (int16_t r = 1; r <= PAD_START_RADIUS; ++r) {
    SetRadius(r);
    for (int16_t p = 0; p < TrackLength(); ++p) {
      const TrackPlace place = PlaceOnTrack(p);
      const int a = place.normalAngle;
      // Skips the straight runs, whose normals are 270, 0, 90 and 180. No arc place is lost, as
      // the smallest step, 2.25 degrees at r = 20, still rounds to 2.
      if (a % 90 == 0) continue;
      const double cornerX = a > -90 && a < 90 ? 101 : 0;
      const double cornerY = a > 0 && a < 180 ? 36 : 0;
      const double radians = static_cast<double>(a) * static_cast<double>(DEG_TO_RAD);
      ASSERT_EQ(place.x, static_cast<int16_t>(std::nearbyint(std::cos(radians) * r + cornerX)))
          << "r " << r << " p " << p << " angle " << a;
      ASSERT_EQ(place.y, static_cast<int16_t>(std::nearbyint(std::sin(radians) * r + cornerY)))
          << "r " << r << " p " << p << " angle " << a;
      ++arcPlaces;
    }
  }
  // Inside each of the four arcs lie L - 1 = 2r - 1 places: 4 x 400 for r from 1 to 20.
  EXPECT_EQ(arcPlaces, 1600) << "places off the arcs, or arcs not reached";
}

// Four arcs of 2r units and runs of 2 x (101 + 36) = 274: 160 + 274 = 434, and 152 + 274 = 426.
TEST_F(PadRingTest, TrackLengthFollowsTheRadius) {
  SetRadius(20);
  EXPECT_EQ(TrackLength(), 434);
  SetRadius(19);
  EXPECT_EQ(TrackLength(), 426);
}

TEST_F(PadRingTest, StartPositionsFormOneBarOnTheTopRun) {
  PutSegmentsAround(50);
  UpdatePadRing();
  EXPECT_EQ(PadRing[5].screenX, 155);
  EXPECT_EQ(PadRing[5].screenY, 75);
  for (int i = 1; i <= PAD_SEGMENTS; ++i) {
    EXPECT_EQ(PadRing[i].trackPos, 4 * i + 30);
    EXPECT_EQ(PadRing[i].normalAngle, 270);
  }
  const ColourBox pad = FindColourOnPage(WorkPage, PAD_COLOUR);
  EXPECT_EQ(pad.left, 139);
  EXPECT_EQ(pad.right, 184);
  EXPECT_EQ(pad.top, 75);
  EXPECT_EQ(pad.bottom, 84);
  EXPECT_EQ(pad.count, 46 * 10);
}

struct MoveCase {
  int16_t r, from, delta, to;
};

TEST_F(PadRingTest, MovesWrapIntoTheTrack) {
  // 2 - 7 = -5 becomes 429 on 434 units but 421 on 426, and 435 becomes 1 or 9. A start of -6 is
  // wrapped even with no move.
  const MoveCase cases[] = {
      {20, 2, -7, 429}, {20, 433, 1, 0},  {20, 0, -1, 433},  {20, 430, 5, 1},   {19, 430, 5, 9},
      {19, 2, -7, 421}, {20, -6, 0, 428}, {20, 100, 7, 107}, {20, 433, 0, 433},
  };
  for (const MoveCase& c : cases) {
    SetRadius(c.r);
    PadRing[1].trackPos = c.from;
    GameState.padDelta = c.delta;
    UpdatePadRing();
    EXPECT_EQ(PadRing[1].trackPos, c.to) << "r " << c.r << " from " << c.from << " by " << c.delta;
  }
}

// Ball touching segments 4 and 5 of the start bar, far from the walls and the core.
void PutBallOnTheBar() {
  // The ball's image corner is (155, 67). Segment 4 at (151, 75) is the first within reach, at a
  // squared distance of 16 + 64 = 80, where 100 still touches; with the bar squeezed to y = 76 it
  // is 97, so the overlap lasts through every frame.
  GameState.ballX = 160;
  GameState.ballY = 72;
  GameState.ballDX = 0;
  GameState.ballDY = 4;
}

TEST_F(PadRingTest, SqueezeShowsOnExactlyOneFrameAndThePauseLastsEight) {
  PutSegmentsAround(50);
  UpdatePadRing();
  PutBallOnTheBar();
  PadStep();
  ASSERT_EQ(GameState.padHitCountdown, 8);
  EXPECT_EQ(GameState.padRadius, 19);
  EXPECT_EQ(GameState.padArcLength, 38);
  EXPECT_EQ(GameState.padArcScale, static_cast<float>(90.0 / 38));

  // The hit came after the drawing, so frame 1 draws with radius 19; its PadStep brings back 20
  // and takes the count to 7. Frame 8 ends at 0 without testing the ball, and frame 9 tests it
  // again.
  for (int frame = 1; frame <= 9; ++frame) {
    PutBallOnTheBar();  // still overlapping the bar every frame
    UpdatePadRing();
    EXPECT_EQ(PadRing[5].screenY, frame == 1 ? 76 : 75) << "frame " << frame;
    PadStep();
    if (frame <= 8) {
      EXPECT_EQ(GameState.padHitCountdown, 8 - frame) << "frame " << frame;
      EXPECT_EQ(GameState.ballDX, 0.0f) << "frame " << frame;
      EXPECT_EQ(GameState.ballDY, 4.0f) << "frame " << frame;
      EXPECT_EQ(GameState.padRadius, 20) << "frame " << frame;
    } else {
      EXPECT_EQ(GameState.padHitCountdown, 8) << "the pad bounces again";
      EXPECT_LT(GameState.ballDY, 0.0f);
    }
  }
}

TEST_F(PadRingTest, ReleaseRespacesRoundSegmentFiveAfterItWrappedOnTheShortTrack) {
  PutSegmentsAround(430);
  GameState.padDelta = 0;
  UpdatePadRing();  // r = 20: segments 1 to 10 at 414 ... 433, 0 ... 16
  EXPECT_EQ(PadRing[10].trackPos, 16);
  GameState.ballX = static_cast<float>(PadRing[5].screenX + 5);
  GameState.ballY = static_cast<float>(PadRing[5].screenY + 5);
  GameState.ballDX = 0;
  GameState.ballDY = 4;
  PadStep();
  ASSERT_EQ(GameState.padRadius, 19);

  GameState.padDelta = 5;
  UpdatePadRing();  // T = 426: segment 5 at 435 - 426
  EXPECT_EQ(PadRing[5].trackPos, 9);
  PadStep();  // the release
  // Segment 5 went from 435 to 9 on 426 units, while segment 6, wrapped earlier on 434, went from
  // 0 to 5 and so fell behind it. The release sets the others out again from segment 5 and leaves
  // segments 1 and 2 at -7 and -3 for the next update to wrap.
  for (int i = 1; i <= PAD_SEGMENTS; ++i)
    EXPECT_EQ(PadRing[i].trackPos, 9 + 4 * i - 20) << "segment " << i;
  EXPECT_EQ(GameState.padRadius, 20);
  EXPECT_EQ(GameState.padHitCountdown, 7);

  GameState.padDelta = 0;
  UpdatePadRing();
  EXPECT_EQ(PadRing[1].trackPos, 434 - 7);
  EXPECT_EQ(PadRing[2].trackPos, 434 - 3);
  EXPECT_EQ(PadRing[3].trackPos, 1);
}

TEST_F(PadRingTest, EverySegmentIsPlacedAndDrawnWhenThePadStands) {
  // Steps of 43 give 43 to 430, all below 434, and put at least one segment on each of the four
  // runs and four arcs.
  for (int i = 1; i <= PAD_SEGMENTS; ++i) PadRing[i].trackPos = static_cast<int16_t>(43 * i);
  GameState.padDelta = 0;
  UpdatePadRing();
  int count = 0;
  for (int i = 1; i <= PAD_SEGMENTS; ++i) {
    const TrackPlace place = PlaceOnTrack(PadRing[i].trackPos);
    EXPECT_EQ(PadRing[i].screenX, place.x + 105);
    EXPECT_EQ(PadRing[i].screenY, place.y + 95);
    EXPECT_EQ(PadRing[i].normalAngle, place.normalAngle);
    count += 100;
  }
  // 43 units apart: no two segments overlap.
  EXPECT_EQ(FindColourOnPage(WorkPage, PAD_COLOUR).count, count);
}

}  // namespace
