// The Ring Road set's ten levels, each played through headless by the script that autoplay
// wrote as it played it: from the level's start message until the next level's, or after
// the last level until the credit line.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "levels/level_set.h"
#include "tests/support/brakkel_run.h"

namespace {

const std::string SET_PATH = std::string(BRAKKEL_GAME_DIR) + "/levels/ring-road.brakkel";
constexpr int RING_ROAD_LEVELS = 10;
// The longest level is some five minutes of play; headless that is well under a second, a few
// seconds under the sanitizers.
constexpr std::chrono::seconds PLAY_DEADLINE{60};

std::string ScriptPath(int level) {
  std::ostringstream path;
  path << BRAKKEL_RING_ROAD_SCRIPTS << "/level" << (level < 10 ? "0" : "") << level << ".script";
  return path.str();
}

LevelSet RingRoad() {
  std::ifstream in(SET_PATH, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  LevelSet set;
  LevelSetProblem problem;
  EXPECT_TRUE(ParseLevelSet(text.str(), set, problem))
      << SET_PATH << ":" << problem.line << ": " << problem.message;
  return set;
}

// A level's cells as the trace's field writes them, row by row.
std::string FieldOf(const LevelLayout& layout) {
  std::string field;
  for (const auto& row : layout.cells)
    for (int16_t cell : row) field += static_cast<char>('0' + cell);
  return field;
}

// The field with every lit block (5 to 8) shown as its colour (1 to 4).
std::string Unlit(std::string field) {
  for (char& c : field)
    if (c >= '5' && c <= '8') c = static_cast<char>(c - 4);
  return field;
}

bool Empty(const std::string& field) { return field.find_first_not_of('0') == std::string::npos; }

class RingRoadLevel : public ::testing::TestWithParam<int> {};

TEST_P(RingRoadLevel, ItsScriptPlaysItFromItsStartMessageToItsClear) {
  const int level = GetParam();
  const LevelSet set = RingRoad();
  ASSERT_EQ(set.levels.size(), size_t{RING_ROAD_LEVELS});
  BrakkelRunFolder run;
  const int code = run.Run("--headless --script " + ScriptPath(level) + " --data data --levels " +
                               SET_PATH + " --level " + std::to_string(level) +
                               " --trace play.trace",
                           PLAY_DEADLINE);
  ASSERT_EQ(code, 0) << run.err();
  const std::string trace = run.Read("play.trace");
  ASSERT_EQ(TraceFault(trace), "");
  const std::vector<TraceFrame> frames = ParseTrace(trace);
  ASSERT_FALSE(frames.empty());

  // Its first frame is the level's own field (the ball may have lit a block already).
  EXPECT_EQ(Unlit(frames.front().at("field")), FieldOf(set.levels[level - 1]))
      << "the first frame plays another field than level " << level << ", '"
      << set.levels[level - 1].name << "'";
  // Every frame at this level, with no game lost and begun again on the way (that would give
  // the five lives back), and the field empty only in the last: the frame after it found the
  // field empty and went on to the next level's start.
  int lives = std::stoi(frames.front().at("lives"));
  for (const TraceFrame& frame : frames) {
    ASSERT_EQ(frame.at("lvl"), std::to_string(level)) << "frame " << frame.at("f");
    const int now = std::stoi(frame.at("lives"));
    ASSERT_LE(now, lives) << "lives went up at frame " << frame.at("f") << ": a game over";
    lives = now;
    if (&frame != &frames.back()) {
      ASSERT_FALSE(Empty(frame.at("field"))) << "the field is empty at frame " << frame.at("f");
    }
  }
  EXPECT_TRUE(Empty(frames.back().at("field")))
      << "level " << level << " is not cleared by the end of its script: frame "
      << frames.back().at("f") << " holds " << frames.back().at("field");
  // After the last level the game ends by itself, with its credit line.
  if (level == RING_ROAD_LEVELS) {
    EXPECT_EQ(run.out(), std::string(CREDIT_LINE) + "\n");
  }
}

INSTANTIATE_TEST_SUITE_P(RingRoad, RingRoadLevel, ::testing::Range(1, RING_ROAD_LEVELS + 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Level" + std::to_string(info.param);
                         });

}  // namespace
