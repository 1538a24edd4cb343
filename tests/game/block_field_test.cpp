// The block field: hit box, search order, bounce, colour chain, drawing and level clear.
#include "game/block_field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/ball_flight.h"
#include "game/game_state.h"
#include "game/next_random.h"
#include "machine/logical_clock.h"
#include "tests/game/play_fixture.h"
#include "video/display_modes.h"

namespace {

// Drives UpdateBlockField one call, that is one frame, at a time through global state: a test
// fills BlockField, places the ball in GameState, makes the call and reads back cells, velocity,
// chain and pages. Values 1 to 4 are the unlit colours and the same value plus 4 is the lit block,
// so a hit on a 1 shows as a 5. A block that is the last unlit one of its colour is removed
// instead, which is why several tests park a second block of the colour far away at row 17, column
// 14.
class BlockFieldTest : public ::testing::Test {
 protected:
  static constexpr int64_t RUN_OUT_MS = 10000;
  void SetUp() override { StartPlayMachine(&host); }
  void TearDown() override { StopPlayMachine(); }

  // Sets the velocity too, to 4 x 0.7071 = 2.828427 on each axis: speed 4 at 45 degrees, right and
  // down. A loop that calls this for each case does not inherit the bounce of the case before.
  static void BallAt(double x, double y) {
    GameState.ballX = static_cast<float>(x);
    GameState.ballY = static_cast<float>(y);
    GameState.ballDX = 2.828427f;
    GameState.ballDY = 2.828427f;
  }
  // Adds half of the 20 x 12 image to its corner. The centre is in no neighbour's hit box: for row
  // 1, column 1 it is (23, 16), while the box of row 2 needs y > 16 and that of column 2 needs x >
  // 27.
  static void BallAtCentreOf(int row, int column) {
    BallAt(BlockCellX(column) + 10, BlockCellY(row) + 6);
  }

  // A screen left waiting for a key no test planned ends the test, not the run.
  KeyEventsHost host{RUN_OUT_MS};
};

// Cells count from 1 and lie 21 pixels apart across and 13 down: 13 + 13 x 21 = 286 for column 14,
// 10 + 16 x 13 = 218 for row 17.
TEST_F(BlockFieldTest, CellPositions) {
  EXPECT_EQ(BlockCellX(1), 13);
  EXPECT_EQ(BlockCellY(1), 10);
  EXPECT_EQ(BlockCellX(14), 286);
  EXPECT_EQ(BlockCellY(17), 218);
}

struct HitBoxCase {
  double x, y;
  bool hits;
};

// The block in row 1, column 1 has its image at (13, 10); its hit box is 6 < x < 40, 3 < y < 29.
TEST_F(BlockFieldTest, HitBoxIsTheImageGrownBySevenWithStrictEdges) {
  const HitBoxCase cases[] = {
      {6, 16, false},         {6.0001, 16, true}, {40, 16, false}, {39.999, 16, true},
      {23, 3, false},         {23, 3.0001, true}, {23, 29, false}, {23, 28.999, true},
      {6.0001, 3.0001, true}, {5, 2, false},
  };
  for (const HitBoxCase& c : cases) {
    // The second block of colour 1 keeps (1, 1) from being the last unlit one of its colour, so a
    // hit leaves 5 in the cell and not 0.
    SetField({{1, 1, 1}, {17, 14, 1}});
    GameState.chainLength = 0;
    BallAt(c.x, c.y);
    UpdateBlockField();
    EXPECT_EQ(BlockField[1][1], c.hits ? 5 : 1) << c.x << ", " << c.y;
    EXPECT_EQ(GameState.chainLength, c.hits ? 1 : 0) << c.x << ", " << c.y;
  }
}

TEST_F(BlockFieldTest, OnlyTheFirstBlockInReadingOrderIsHit) {
  // (23, 24) is inside the boxes of rows 1 and 2 of column 1.
  SetField({{1, 1, 1}, {2, 1, 2}, {17, 14, 1}, {17, 13, 2}});
  BallAt(23, 24);
  UpdateBlockField();
  EXPECT_EQ(BlockField[1][1], 5);
  EXPECT_EQ(BlockField[2][1], 2);
  // (35, 16) is inside the boxes of columns 1 and 2 of row 1.
  SetField({{1, 1, 1}, {1, 2, 2}, {17, 14, 1}, {17, 13, 2}});
  GameState.chainLength = 0;
  BallAt(35, 16);
  UpdateBlockField();
  EXPECT_EQ(BlockField[1][1], 5);
  EXPECT_EQ(BlockField[1][2], 2);
}

struct BounceCase {
  double x, y;    // ball centre; the block's centre is (23, 16)
  float dx, dy;   // incoming
  bool vertical;  // which component the rule forces
  bool positive;  // its sign after the bounce
};

// With no random spread the bounce shows as the signs of the outgoing velocity.
TEST_F(BlockFieldTest, BounceFollowsTheNearerSideOfTheBlock) {
  // The bounce is vertical when the distance above or below plus 4 exceeds the distance to the
  // side; 4 is half the width less half the height, 10 - 6. At (33, 22) that is 6 + 4 = 10, not
  // more than 10, so the ball goes sideways; at (33, 23) it is 11 and the ball goes down.
  const BounceCase cases[] = {
      {23, 16, 2.828427f, 2.828427f, true, false},    // the centre: vertical, upwards
      {14, 10, 2.828427f, 2.828427f, true, false},    // 9 left, 6 above: 10 > 9
      {13, 16, 2.828427f, -2.828427f, false, false},  // 10 left on the centre line: leftwards
      {33, 20, -2.828427f, 2.828427f, false, true},   // 10 right, 4 below: rightwards
      {33, 22, -2.828427f, -2.828427f, false, true},  // 10 right, 6 below: 10 > 10 fails
      {33, 23, -2.828427f, -2.828427f, true, true},   // 10 right, 7 below: downwards
      {20, 25, 2.828427f, -2.828427f, true, true},    // below the block: downwards
  };
  GameSettings.blockRandomness = 0;
  for (const BounceCase& c : cases) {
    SetField({{1, 1, 1}, {17, 14, 1}});
    GameState.chainLength = 0;
    GameState.ballX = static_cast<float>(c.x);
    GameState.ballY = static_cast<float>(c.y);
    GameState.ballDX = c.dx;
    GameState.ballDY = c.dy;
    UpdateBlockField();
    const float forced = c.vertical ? GameState.ballDY : GameState.ballDX;
    const float kept = c.vertical ? GameState.ballDX : GameState.ballDY;
    const float keptIn = c.vertical ? c.dx : c.dy;
    EXPECT_EQ(forced > 0, c.positive) << c.x << ", " << c.y;
    EXPECT_EQ(kept > 0, keptIn > 0) << c.x << ", " << c.y;
    EXPECT_NEAR(std::hypot(GameState.ballDX, GameState.ballDY), 4.0, 1e-5);
  }
}

TEST_F(BlockFieldTest, EveryHitDeflectsByTheBlockSpread) {
  // Two different spreads tell which setting was used: the wall's 3 would turn the ball by 1.5
  // degrees, not 5.
  GameSettings.blockRandomness = 10;
  GameSettings.wallRandomness = 3;
  SetField({{1, 1, 1}, {17, 14, 1}});
  // Sets the generator so that the next draw gives 0, the low end of the spread. No other draw may
  // come between this and the hit, as it would use the 0 up.
  randomState = StateBeforeRandom(0);  // the turn is -spread / 2
  BallAt(23, 25);                      // below: ballDY forced down, 45 degrees
  UpdateBlockField();
  const double radians = 40 * static_cast<double>(DEG_TO_RAD);  // 45 - 10 / 2
  EXPECT_NEAR(GameState.ballDX, std::cos(radians) * 4, 1e-5);
  EXPECT_NEAR(GameState.ballDY, std::sin(radians) * 4, 1e-5);
}

// One step of a colour-chain story: the cell hit, then the whole field and the chain.
struct ChainStep {
  int row, column;
  std::vector<PlacedBlock> field;  // every non-empty cell afterwards
  std::vector<ChainEntry> chain;
};

struct ChainStory {
  const char* name;
  std::vector<PlacedBlock> start;
  std::vector<ChainStep> steps;
};

void ExpectField(const std::vector<PlacedBlock>& expected, const std::string& where) {
  int16_t want[FIELD_ROWS + 1][FIELD_COLUMNS + 1] = {};
  for (const PlacedBlock& block : expected)
    want[block.row][block.column] = static_cast<int16_t>(block.value);
  for (int row = 1; row <= FIELD_ROWS; ++row)
    for (int column = 1; column <= FIELD_COLUMNS; ++column)
      EXPECT_EQ(BlockField[row][column], want[row][column])
          << where << ": row " << row << " column " << column;
}

TEST_F(BlockFieldTest, ColourChainRule) {
  // The chain lists the lit blocks of one colour. Three of them go together, and so does a shorter
  // chain once its colour has no unlit block left: of five blocks the third hit clears three, the
  // fourth lights (1, 7) and the fifth clears (1, 7) and (1, 9). A hit on another colour turns the
  // lit blocks back, 5 to 1.
  const ChainStory stories[] = {
      {"three of a colour, then the fourth alone",
       {{1, 1, 1}, {1, 3, 1}, {1, 5, 1}, {1, 7, 1}},
       {{1, 1, {{1, 1, 5}, {1, 3, 1}, {1, 5, 1}, {1, 7, 1}}, {{1, 1}}},
        {1, 3, {{1, 1, 5}, {1, 3, 5}, {1, 5, 1}, {1, 7, 1}}, {{1, 1}, {1, 3}}},
        {1, 5, {{1, 7, 1}}, {}},
        {1, 7, {}, {}}}},
      {"colour 1, colour 2, colour 1",
       {{1, 1, 1}, {1, 3, 1}, {1, 5, 1}, {3, 1, 2}, {3, 3, 2}},
       {{1, 1, {{1, 1, 5}, {1, 3, 1}, {1, 5, 1}, {3, 1, 2}, {3, 3, 2}}, {{1, 1}}},
        {3, 1, {{1, 1, 1}, {1, 3, 1}, {1, 5, 1}, {3, 1, 6}, {3, 3, 2}}, {{3, 1}}},
        {1, 3, {{1, 1, 1}, {1, 3, 5}, {1, 5, 1}, {3, 1, 2}, {3, 3, 2}}, {{1, 3}}}}},
      {"the last unlit block takes its lit companion along",
       {{1, 1, 3}, {1, 3, 3}, {5, 5, 4}},
       {{1, 1, {{1, 1, 7}, {1, 3, 3}, {5, 5, 4}}, {{1, 1}}}, {1, 3, {{5, 5, 4}}, {}}}},
      {"the last unlit block puts another colour out",
       {{3, 1, 2}, {3, 3, 2}, {1, 1, 1}},
       {{3, 1, {{3, 1, 6}, {3, 3, 2}, {1, 1, 1}}, {{3, 1}}}, {1, 1, {{3, 1, 2}, {3, 3, 2}}, {}}}},
      {"a lit block only bounces",
       {{1, 1, 4}, {1, 3, 4}, {1, 5, 4}},
       {{1, 1, {{1, 1, 8}, {1, 3, 4}, {1, 5, 4}}, {{1, 1}}},
        {1, 1, {{1, 1, 8}, {1, 3, 4}, {1, 5, 4}}, {{1, 1}}}}},
      {"a single block of a colour", {{2, 2, 2}, {4, 4, 1}}, {{2, 2, {{4, 4, 1}}, {}}}},
      {"five of a colour: the last two go together",
       {{1, 1, 1}, {1, 3, 1}, {1, 5, 1}, {1, 7, 1}, {1, 9, 1}},
       {{1, 1, {{1, 1, 5}, {1, 3, 1}, {1, 5, 1}, {1, 7, 1}, {1, 9, 1}}, {{1, 1}}},
        {1, 3, {{1, 1, 5}, {1, 3, 5}, {1, 5, 1}, {1, 7, 1}, {1, 9, 1}}, {{1, 1}, {1, 3}}},
        {1, 5, {{1, 7, 1}, {1, 9, 1}}, {}},
        {1, 7, {{1, 7, 5}, {1, 9, 1}}, {{1, 7}}},
        {1, 9, {}, {}}}},
  };
  for (const ChainStory& story : stories) {
    SetUp();
    for (auto& row : BlockField)
      for (int16_t& cell : row) cell = 0;
    for (const PlacedBlock& block : story.start)
      BlockField[block.row][block.column] = static_cast<int16_t>(block.value);
    int number = 0;
    for (const ChainStep& step : story.steps) {
      const std::string where = std::string(story.name) + ", hit " + std::to_string(++number);
      BallAtCentreOf(step.row, step.column);
      // BallAt has just set ballDY to 2.828427 and a hit at the centre forces it upwards, so an
      // unchanged value means that no hit took place, even where a lit block leaves field and
      // chain as they were.
      const float dyBefore = GameState.ballDY;
      UpdateBlockField();
      EXPECT_NE(GameState.ballDY, dyBefore) << where << ": the ball bounces";
      ExpectField(step.field, where);
      ASSERT_EQ(GameState.chainLength, static_cast<int16_t>(step.chain.size())) << where;
      for (size_t k = 0; k < step.chain.size(); ++k) {
        EXPECT_EQ(ColourChain[k + 1].row, step.chain[k].row) << where;
        EXPECT_EQ(ColourChain[k + 1].column, step.chain[k].column) << where;
      }
    }
  }
}

TEST_F(BlockFieldTest, DrawsEveryBlockWithItsImage) {
  SetField({{1, 1, 1}, {17, 14, 8}, {9, 7, 3}});
  BallAt(2, 2);  // in no hit box
  UpdateBlockField();
  struct Expected {
    int value, left, top;
  };
  // Cell (9, 7) is at 13 + 6 x 21 = 139 and 10 + 8 x 13 = 114. A count of 240 in a box of 20 x 12
  // means that the image fills its rectangle with the one colour.
  for (const Expected& e : {Expected{1, 13, 10}, Expected{8, 286, 218}, Expected{3, 139, 114}}) {
    const ColourBox box = FindColourOnPage(WorkPage, BlockColour(e.value));
    EXPECT_EQ(box.count, 240) << "value " << e.value;
    EXPECT_EQ(box.left, e.left) << "value " << e.value;
    EXPECT_EQ(box.top, e.top) << "value " << e.value;
    EXPECT_EQ(box.right, e.left + 19) << "value " << e.value;
    EXPECT_EQ(box.bottom, e.top + 11) << "value " << e.value;
  }
  EXPECT_EQ(FindColourOnPage(BackgroundPage, BlockColour(1)).count, 0);
}

TEST_F(BlockFieldTest, TheEmptyFieldIsFoundOneFrameLate) {
  // The lone block has no unlit companion, so one hit removes it at once. The call that does so
  // must return without acting on the empty field; the next call starts the level.
  SetField({{4, 4, 2}});
  BallAtCentreOf(4, 4);
  ASSERT_NO_THROW(UpdateBlockField()) << "the frame that empties the field waited for a key";
  EXPECT_EQ(BlockField[4][4], 0);
  EXPECT_EQ(GameState.levelNumber, 0) << "the frame that empties the field starts no level";
  for (int value = 1; value <= 8; ++value)
    EXPECT_EQ(FindColourOnPage(WorkPage, BlockColour(value)).count, 0) << "an empty field is drawn";

  // The key must be planned before the call, because UpdateBlockField does not return until the
  // message has been answered.
  host.Tap(LogicalMs() + 1500, "Space");  // ends the level-start message
  UpdateBlockField();
  EXPECT_EQ(GameState.levelNumber, 1);
  int blocks = 0;
  for (int row = 1; row <= FIELD_ROWS; ++row)
    for (int column = 1; column <= FIELD_COLUMNS; ++column) blocks += BlockField[row][column] != 0;
  EXPECT_GT(blocks, 0) << "the first level is in the field";
  EXPECT_EQ(GameState.chainLength, 0);
}

}  // namespace
