// The frame as a whole: the steps' order, the ball drawn at its rounded position inside the
// work page, and the trace line written after the last step.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/ball_image.h"
#include "game/controls.h"
#include "game/frame_loop.h"
#include "game/frame_trace.h"
#include "game/game_state.h"
#include "game/next_random.h"
#include "machine/host_keyboard.h"
#include "machine/logical_clock.h"
#include "machine/picture.h"
#include "tests/game/play_fixture.h"
#include "video/display_modes.h"

namespace {

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartPlayMachine();
    for (int i = 1; i <= PAD_SEGMENTS; ++i) PadRing[i].trackPos = static_cast<int16_t>(4 * i + 30);
    SetField({{17, 14, 1}});
    // Any byte but the arrows: the pad stands. (A tap's release would wait for a later poll
    // and hold up whatever a test presses after it.)
    KeyboardPressKey(KeyNamed("A"));
  }
  void TearDown() override {
    CloseFrameTrace();
    StopPlayMachine();
  }
};

struct BallDrawCase {
  float x, y;
  int left, top, right, bottom;  // the ball's pixels, clipped to the page
};

TEST_F(FrameTest, TheBallIsDrawnAtTheRoundedPositionInsideTheWorkPage) {
  const BallDrawCase cases[] = {
      {12.5f, 50, 8, 45, 17, 54},      // 7.5 rounds to the even 8
      {13.5f, 50, 8, 45, 17, 54},      // 8.5 rounds to 8 too
      {13.6f, 50.5f, 9, 46, 18, 55},   // 8.6 to 9; 45.5 to the even 46
      {3, 60, 0, 55, 7, 64},           // past the left edge
      {317, 237, 312, 232, 319, 239},  // past the right and bottom edges
      {60, 2, 55, 0, 64, 6},           // past the top
  };
  for (const BallDrawCase& c : cases) {
    SetDrawPage(WorkPage);
    ClearPage(0);
    GameState.ballX = c.x;
    GameState.ballY = c.y;
    DrawBall();
    const ColourBox ball = FindColourOnPage(WorkPage, BALL_COLOUR);
    EXPECT_EQ(ball.left, c.left) << c.x << ", " << c.y;
    EXPECT_EQ(ball.top, c.top) << c.x << ", " << c.y;
    EXPECT_EQ(ball.right, c.right) << c.x << ", " << c.y;
    EXPECT_EQ(ball.bottom, c.bottom) << c.x << ", " << c.y;
    EXPECT_EQ(ball.count, (c.right - c.left + 1) * (c.bottom - c.top + 1)) << c.x << ", " << c.y;
    EXPECT_EQ(FindColourOnPage(ScreenPage, BALL_COLOUR).count, 0) << c.x << ", " << c.y;
    EXPECT_EQ(FindColourOnPage(BackgroundPage, BALL_COLOUR).count, 0) << c.x << ", " << c.y;
  }
}

TEST_F(FrameTest, CollisionsUseThePositionBeforeTheMove) {
  // The ball's centre is just inside the block's hit box and leaves it in this frame's move.
  SetField({{1, 1, 1}, {17, 14, 1}});
  GameSettings.blockRandomness = 0;
  GameState.ballX = 23;
  GameState.ballY = 28.5f;
  GameState.ballDX = 0;
  GameState.ballDY = 4;
  RunFrame();
  EXPECT_EQ(BlockField[1][1], 5);
  EXPECT_GT(GameState.ballDX, 0.0f) << "snapped to the game's 90 degrees by the deflection";
  EXPECT_FLOAT_EQ(GameState.ballY, 28.5f + GameState.ballDY);
}

TEST_F(FrameTest, TheFramesPictureReachesTheScreenOnTheNextFrame) {
  GameState.ballX = 60;
  GameState.ballY = 60;
  RunFrame();
  EXPECT_EQ(FindColourOnPage(ScreenPage, BALL_COLOUR).count, 0);
  EXPECT_EQ(FindColourOnPage(WorkPage, BALL_COLOUR).count, 100);
  EXPECT_EQ(FindColourOnPage(WorkPage, PAD_COLOUR).count, 460);
  RunFrame();
  EXPECT_EQ(FindColourOnPage(ScreenPage, BALL_COLOUR).count, 100);
  EXPECT_EQ(FindColourOnPage(ScreenPage, PAD_COLOUR).count, 460);
  EXPECT_EQ(FindColourOnPage(BackgroundPage, PAD_COLOUR).count, 0);
}

// The level is started by the block step, before the pad step, so the pad's first move of the
// level is taken from the start positions and drawn there.
TEST_F(FrameTest, ThePadsFirstMoveOfALevelStartsFromTheStartPositions) {
  for (int i = 1; i <= PAD_SEGMENTS; ++i) PadRing[i].trackPos = static_cast<int16_t>(4 * i + 200);
  SetField({});
  // Held through the level-start message: its repeats answer the message.
  KeyboardPressKey(KeyNamed("Right"));
  RunFrame();
  ASSERT_EQ(GameState.levelNumber, 1) << "the empty field starts the first level";
  ASSERT_EQ(GameState.padDelta, GameSettings.padSpeed);
  const int step = GameSettings.padSpeed;
  for (int i = 1; i <= PAD_SEGMENTS; ++i) {
    // On the top run: x = trackPos, y = -20.
    EXPECT_EQ(PadRing[i].trackPos, 4 * i + 30 + step) << "segment " << i;
    EXPECT_EQ(PadRing[i].screenX, 4 * i + 30 + step + 105) << "segment " << i;
    EXPECT_EQ(PadRing[i].screenY, 75) << "segment " << i;
  }
  // Ten 10 x 10 segments 4 pixels apart: one bar from segment 1's left to segment 10's right.
  const int left = 4 + 30 + step + 105, right = 40 + 30 + step + 105 + 9;
  const ColourBox drawn = FindColourOnPage(WorkPage, PAD_COLOUR);
  EXPECT_EQ(drawn.left, left);
  EXPECT_EQ(drawn.right, right);
  EXPECT_EQ(drawn.top, 75);
  EXPECT_EQ(drawn.bottom, 84);
  EXPECT_EQ(drawn.count, (right - left + 1) * 10);

  // The next frame shows that picture, and the ring goes on from where it was drawn.
  RunFrame();
  Picture shown;
  RenderDisplayedPicture(shown);
  ASSERT_EQ(shown.width, 320);
  int inBar = 0, elsewhere = 0;
  for (int y = 0; y < shown.height; ++y) {
    for (int x = 0; x < shown.width; ++x) {
      if (shown.pixels[y * shown.width + x] != PAD_COLOUR) continue;
      (x >= left && x <= right && y >= 75 && y <= 84 ? inBar : elsewhere) += 1;
    }
  }
  EXPECT_EQ(inBar, (right - left + 1) * 10);
  EXPECT_EQ(elsewhere, 0);
  for (int i = 1; i <= PAD_SEGMENTS; ++i)
    EXPECT_EQ(PadRing[i].trackPos, 4 * i + 30 + 2 * step) << "segment " << i;
}

// key=value fields of one trace line, in order.
std::vector<std::pair<std::string, std::string>> Fields(const std::string& line) {
  std::vector<std::pair<std::string, std::string>> fields;
  std::istringstream words(line);
  std::string word;
  while (words >> word) {
    const size_t equals = word.find('=');
    fields.emplace_back(word.substr(0, equals),
                        equals == std::string::npos ? "" : word.substr(equals + 1));
  }
  return fields;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

TEST_F(FrameTest, TraceLineHoldsEveryFieldInOrder) {
  const std::string path = (std::filesystem::current_path() / "frames.trace").string();
  std::string error;
  ASSERT_TRUE(OpenFrameTrace(path, error)) << error;
  SetField({{1, 1, 1}, {1, 3, 1}, {17, 14, 4}});
  GameState.ballX = 23;
  GameState.ballY = 16;
  GameState.ballDX = 2.828427f;
  GameState.ballDY = 2.828427f;
  GameSettings.brightness = 1.3f;
  GameState.levelNumber = 2;
  RunFrame();
  const int64_t firstMs = LogicalMs();
  const float x1 = GameState.ballX, dy1 = GameState.ballDY;
  const uint32_t rs1 = randomState;
  KeyboardPressKey(KeyNamed("Right"));
  GameState.ballX = 200;
  GameState.ballY = 200;
  RunFrame();
  const float y2 = GameState.ballY;
  CloseFrameTrace();

  const std::vector<std::string> lines = ReadLines(path);
  ASSERT_EQ(lines.size(), 2u);
  const auto first = Fields(lines[0]);
  const char* names[] = {"f",     "t",  "key", "lvl", "lives", "x",    "y",
                         "dx",    "dy", "pd",  "hc",  "r",     "pads", "chain",
                         "field", "rs", "gam", "spd", "wr",    "br",   "pr"};
  ASSERT_EQ(first.size(), std::size(names)) << lines[0];
  for (size_t k = 0; k < first.size(); ++k) EXPECT_EQ(first[k].first, names[k]) << lines[0];

  EXPECT_EQ(first[0].second, "1");
  EXPECT_EQ(first[1].second, std::to_string(firstMs));
  EXPECT_EQ(first[2].second, "30");  // the make code of A
  EXPECT_EQ(first[3].second, "2");
  EXPECT_EQ(first[4].second, "5");
  EXPECT_EQ(std::strtof(first[5].second.c_str(), nullptr), x1);
  EXPECT_EQ(std::strtof(first[8].second.c_str(), nullptr), dy1);
  EXPECT_EQ(first[12].second, "34,38,42,46,50,54,58,62,66,70");
  EXPECT_EQ(first[13].second, "1:1");
  std::string field(238, '0');
  field[0] = '5';
  field[2] = '1';
  field[237] = '4';
  EXPECT_EQ(first[14].second, field);
  EXPECT_EQ(first[15].second, std::to_string(rs1));
  EXPECT_EQ(std::strtof(first[16].second.c_str(), nullptr), 1.3f);
  EXPECT_EQ(first[17].second + first[18].second + first[19].second + first[20].second, "5585");

  const auto second = Fields(lines[1]);
  ASSERT_EQ(second.size(), std::size(names)) << lines[1];
  EXPECT_EQ(second[0].second, "2");
  EXPECT_EQ(second[2].second, "77");
  EXPECT_EQ(second[9].second, "5");
  EXPECT_EQ(second[12].second, "39,43,47,51,55,59,63,67,71,75");
  EXPECT_EQ(std::strtof(second[6].second.c_str(), nullptr), y2) << "reads back exactly";
}

TEST_F(FrameTest, AnEmptyChainAndANewTraceStartAgainAtFrameOne) {
  const std::string path = (std::filesystem::current_path() / "again.trace").string();
  std::string error;
  ASSERT_TRUE(OpenFrameTrace(path, error)) << error;
  GameState.ballX = 60;
  GameState.ballY = 60;
  RunFrame();
  ASSERT_TRUE(OpenFrameTrace(path, error)) << error;
  RunFrame();
  CloseFrameTrace();
  const std::vector<std::string> lines = ReadLines(path);
  ASSERT_EQ(lines.size(), 1u);
  const auto fields = Fields(lines[0]);
  ASSERT_GT(fields.size(), 13u);
  EXPECT_EQ(fields[0].second, "1");
  EXPECT_EQ(fields[13].second, "-");
}

TEST_F(FrameTest, FramesAfterTheTraceIsClosedWriteNothing) {
  const std::string path = (std::filesystem::current_path() / "closed.trace").string();
  std::string error;
  ASSERT_TRUE(OpenFrameTrace(path, error)) << error;
  GameState.ballX = 60;
  GameState.ballY = 60;
  RunFrame();
  CloseFrameTrace();
  const int64_t closedAtMs = LogicalMs();
  RunFrame();
  RunFrame();
  EXPECT_GT(LogicalMs(), closedAtMs) << "the frames ran";
  // Opening the next trace would push out whatever the closed one still held.
  const std::string next = (std::filesystem::current_path() / "next.trace").string();
  ASSERT_TRUE(OpenFrameTrace(next, error)) << error;
  RunFrame();
  CloseFrameTrace();
  for (const std::string& file : {path, next}) {
    const std::vector<std::string> lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 1u) << file;
    EXPECT_EQ(Fields(lines[0])[0].second, "1") << file;
  }
}

TEST(FrameTrace, AnUnwritablePathIsRefusedWithTheReason) {
  std::string error;
  EXPECT_FALSE(OpenFrameTrace("/nonexistent-folder/for/the.trace", error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
