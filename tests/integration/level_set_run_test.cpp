// Level sets played by the brakkel executable, headless: the built-in five written as a set
// play exactly as the built-in game (trace and shots), a small set's grids reach the trace,
// and --level N shows level N's start message as a game started from the title shows level 1's.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/program_state.h"
#include "levels/level_data.h"
#include "levels/level_set.h"
#include "tests/support/brakkel_run.h"

namespace {

// The built-in five as a set.
LevelSet BuiltInLevelsAsASet() {
  PlayBuiltInLevels();
  return LevelsInPlay();
}

// A level's grid as the trace's field shows it: the 238 cells' digits, row by row.
std::string FieldDigits(const LevelLayout& level) {
  std::string digits;
  for (const auto& row : level.cells)
    for (int16_t cell : row) digits += static_cast<char>('0' + cell);
  return digits;
}

int BlockCount(const TraceFrame& frame) {
  int blocks = 0;
  for (char cell : frame.at("field")) blocks += cell != '0';
  return blocks;
}

// The seeded random keys of tools/soak (menus, setup, play, lost balls, game overs), with a
// shot every 30 s of logical time.
std::string SoakScriptWithShots(int& shots) {
  std::FILE* tool = popen(SOAK_SCRIPT " 7 60000", "r");
  EXPECT_NE(tool, nullptr) << SOAK_SCRIPT;
  std::string lines;
  if (tool == nullptr) return lines;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, tool)) > 0) lines.append(buffer, got);
  EXPECT_EQ(pclose(tool), 0) << SOAK_SCRIPT;
  std::istringstream in(lines);
  std::string script, line;
  long long nextShot = 30000;
  shots = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] != '#') {
      const long long ms = std::stoll(line);
      for (; nextShot <= ms; nextShot += 30000) {
        script += std::to_string(nextShot) + " shot s" + std::to_string(++shots) + ".png\n";
      }
    }
    script += line + "\n";
  }
  return script;
}

class LevelSetRun : public ::testing::Test {
 protected:
  int Brakkel(const std::string& arguments) {
    const int code = run.Run(arguments);
    err = run.err();
    return code;
  }
  BrakkelRunFolder run;
  std::string err;
};

TEST_F(LevelSetRun, TheBuiltInFiveAsASetPlayAsTheBuiltInGame) {
  const LevelSet five = BuiltInLevelsAsASet();
  ASSERT_EQ(five.levels.size(), 5u);
  run.Write("five.brakkel", LevelSetText(five));
  int shots = 0;
  run.Write("soak.txt", SoakScriptWithShots(shots));
  ASSERT_GE(shots, 10);

  ASSERT_EQ(Brakkel("--headless --script soak.txt --data data --trace builtin.trace"), 0) << err;
  std::vector<std::string> builtInShots;
  for (int i = 1; i <= shots; ++i) builtInShots.push_back(run.Read("s" + std::to_string(i) + ".png"));
  ASSERT_EQ(Brakkel("--headless --script soak.txt --data data --levels five.brakkel "
                    "--trace set.trace"),
            0)
      << err;
  const std::string builtIn = run.Read("builtin.trace");
  const std::string set = run.Read("set.trace");
  EXPECT_EQ(TraceFault(builtIn), "");
  EXPECT_TRUE(set == builtIn) << "the traces differ";
  for (int i = 1; i <= shots; ++i) {
    EXPECT_FALSE(builtInShots[i - 1].empty()) << "shot " << i;
    EXPECT_TRUE(run.Read("s" + std::to_string(i) + ".png") == builtInShots[i - 1]) << "shot " << i;
  }
  // The comparison covers games after a game over, read again from the rewound list: the
  // field fills up only at a level start.
  const std::vector<TraceFrame> frames = ParseTrace(builtIn);
  int levelStarts = 0;
  for (size_t i = 1; i < frames.size(); ++i) levelStarts += BlockCount(frames[i]) > BlockCount(frames[i - 1]);
  EXPECT_GE(levelStarts, 2);
}

TEST_F(LevelSetRun, LaterLevelsOfTheBuiltInFiveAsASetPlayAsTheBuiltInOnes) {
  run.Write("five.brakkel", LevelSetText(BuiltInLevelsAsASet()));
  run.Write("play.txt",
            "# start 43200.00\n"
            "800 shot message.png\n"
            "1000 down Space\n1040 up Space\n"
            "1100 down Right\n2900 up Right\n"
            "3000 shot play.png\n"
            "6000 quit\n");
  for (const char* level : {"2", "5"}) {
    SCOPED_TRACE(level);
    ASSERT_EQ(Brakkel(std::string("--headless --script play.txt --data data --level ") + level +
                      " --trace builtin.trace"),
              0)
        << err;
    const std::string message = run.Read("message.png");
    const std::string play = run.Read("play.png");
    ASSERT_EQ(Brakkel(std::string("--headless --script play.txt --data data --level ") + level +
                      " --levels five.brakkel --trace set.trace"),
              0)
        << err;
    EXPECT_TRUE(run.Read("set.trace") == run.Read("builtin.trace"));
    EXPECT_TRUE(run.Read("message.png") == message);
    EXPECT_TRUE(run.Read("play.png") == play);
    const std::vector<TraceFrame> frames = ParseTrace(run.Read("set.trace"));
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front().at("lvl"), level);
  }
}

// Two levels of a few blocks each: the first frame of each shows its grid, cell for cell.
TEST_F(LevelSetRun, ASmallSetsGridsAreInTheTracesField) {
  LevelSet set;
  set.levels.resize(2);
  set.levels[0].name = "Top Left";
  set.levels[0].cells[0][0] = 1;
  set.levels[0].cells[0][1] = 2;
  set.levels[0].cells[1][0] = 3;
  set.levels[1].name = "Bottom Right";
  set.levels[1].cells[16][13] = 4;
  set.levels[1].cells[15][12] = 4;
  run.Write("corners.brakkel", LevelSetText(set));
  run.Write("play.txt",
            "# start 43200.00\n"
            "1000 down Space\n1040 up Space\n"
            "2000 down Space\n2040 up Space\n"
            "3000 quit\n");
  struct Case {
    const char* options;
    const char* level;
    const LevelLayout& layout;
  } cases[] = {{"", "1", set.levels[0]}, {" --level 2", "2", set.levels[1]}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    ASSERT_EQ(Brakkel(std::string("--headless --script play.txt --data data --levels "
                                  "corners.brakkel --trace corners.trace") + c.options),
              0)
        << err;
    const std::vector<TraceFrame> frames = ParseTrace(run.Read("corners.trace"));
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front().at("lvl"), c.level);
    EXPECT_EQ(frames.front().at("field"), FieldDigits(c.layout));
  }
}

// Level 1's start message reached by --level 1 is the picture a game started from the title
// shows; --level 3's shows level 3 by another picture. Esc then opens the title menu with
// "Continue Game" first, as in a game started there.
TEST_F(LevelSetRun, StartAtALevelShowsItsStartMessage) {
  run.Write("title.txt",
            "# start 43200.00\n"
            "1000 down Enter\n1040 up Enter\n"
            "1800 shot fromtitle.png\n"
            "2000 down Space\n2040 up Space\n"
            "3000 down Esc\n3040 up Esc\n"
            "4000 shot titlemenu.png\n"
            "4500 quit\n");
  run.Write("straight.txt",
            "# start 43200.00\n"
            "800 shot straight.png\n"
            "1000 down Space\n1040 up Space\n"
            "2000 down Esc\n2040 up Esc\n"
            "3000 shot menu.png\n"
            "3500 quit\n");
  ASSERT_EQ(Brakkel("--headless --script title.txt --data data"), 0) << err;
  const std::string fromTitle = run.Read("fromtitle.png");
  const std::string titleMenu = run.Read("titlemenu.png");
  ASSERT_FALSE(fromTitle.empty());
  ASSERT_FALSE(titleMenu.empty());
  for (const char* level : {"1", "3"}) {
    SCOPED_TRACE(level);
    ASSERT_EQ(Brakkel(std::string("--headless --script straight.txt --data data --level ") + level),
              0)
        << err;
    EXPECT_EQ(run.Read("straight.png") == fromTitle, std::string(level) == "1")
        << "level " << level << "'s start message against level 1's from the title";
    EXPECT_TRUE(run.Read("menu.png") == titleMenu) << "the title menu after Esc";
  }
}

}  // namespace
