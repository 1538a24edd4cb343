// A level set as the core's content: told from a game file by its first line, played on the
// game's own files as the headless host plays it, refused whole with its line when bad; and
// states that carry their set, so that one loads into a core with no content and plays on
// there as in the core that saved it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/frame_loop.h"
#include "game/game_state.h"
#include "game/program.h"
#include "game/program_state.h"
#include "levels/level_data.h"
#include "levels/level_set.h"
#include "machine/saved_machine.h"
#include "tests/libretro/core_session.h"
#include "tests/libretro/rgb_picture.h"
#include "tests/libretro/test_frontend.h"
#include "tests/libretro/test_sets.h"
#include "tests/support/brakkel_run.h"
#include "tests/support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

// Into play: Start Game, then a key once the level's message has waited its half second.
const std::vector<SessionKey> INTO_PLAY = {
    {20, "A", true}, {22, "A", false}, {120, "B", true}, {122, "B", false}};
constexpr int IN_THE_MESSAGE = 60;
constexpr int FIRST_FRAME_OF_PLAY = 124;

// The ring turns both ways, the ball flies.
const std::vector<SessionKey> PLAY_KEYS = {
    {3, "Right", true}, {20, "Right", false}, {25, "Left", true}, {40, "Left", false}};

// A line of the game's message panel, without the blanks that fill it.
std::string TextLine(int record) {
  std::string text(TextLines[record].text, TEXT_LINE_LENGTH);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

class CoreSetTest : public ::testing::Test {
 protected:
  CoreSetTest() : scratch("sets") {
    WriteFile(scratch / "two.brakkel", TwoLevelsText());
    WriteFile(scratch / "corner.brakkel", CornerText());
  }
  ScratchFolder scratch;
  TestFrontend frontend;
};

// The title, the first level's message ("Entering Level 1 of 2", its name, its block field
// laid out) and play: the headless host's shots of the same keys with the same set, and not the built-in
// game's pictures.
TEST_F(CoreSetTest, ASetAsContentPlaysItsFirstLevelAsTheHeadlessHostDoes) {
  const fs::path file = scratch / "two.brakkel";
  ASSERT_TRUE(frontend.Load(file.c_str())) << Joined(frontend.LogLines());
  EXPECT_TRUE(frontend.Messages().empty()) << Joined(frontend.Messages());
  RunSession(frontend, INTO_PLAY, IN_THE_MESSAGE, {});
  EXPECT_EQ(TextLine(1), "Entering Level 1 of 2");
  EXPECT_EQ(TextLine(3), "'Two Rows'");
  const LevelSet set = SetOf(TwoLevelsText());
  ASSERT_NE(LevelSetInPlay(), nullptr);
  EXPECT_TRUE(*LevelSetInPlay() == set);
  for (int row = 1; row <= FIELD_ROWS; ++row) {
    for (int column = 1; column <= FIELD_COLUMNS; ++column) {
      EXPECT_EQ(BlockField[row][column], set.levels[0].cells[row - 1][column - 1])
          << "row " << row << ", column " << column;
    }
  }

  frontend.Reset();
  const int frames = FIRST_FRAME_OF_PLAY + 30;
  const std::vector<int> shots = {10, IN_THE_MESSAGE, FIRST_FRAME_OF_PLAY + 1, frames};
  const SessionRecord session = RunSession(frontend, INTO_PLAY, frames, shots);
  std::string error;
  const std::map<int, RgbPicture> headless = HeadlessShots(session, error, "--levels " + file.string());
  ASSERT_EQ(headless.size(), shots.size()) << error;
  for (const int frame : shots) {
    EXPECT_EQ(PictureDifference(headless.at(frame), session.pictures.at(frame)), "")
        << "frame " << frame;
  }

  frontend.Unload();
  ASSERT_TRUE(frontend.Load());
  const SessionRecord builtIn = RunSession(frontend, INTO_PLAY, frames, shots);
  EXPECT_EQ(PictureDifference(builtIn.pictures.at(10), session.pictures.at(10)), "")
      << "the same title";
  for (const int frame : {IN_THE_MESSAGE, frames}) {
    EXPECT_NE(PictureDifference(builtIn.pictures.at(frame), session.pictures.at(frame)), "")
        << "frame " << frame << ": the set's level, not the built-in one";
  }
}

// The content is a set by its first line, whatever its name; anything else is a game's file,
// as before: its folder must hold the game's files.
TEST_F(CoreSetTest, TheContentIsASetByItsFirstLineNotItsName) {
  const BrakkelRunFolder run;
  WriteFile(scratch / "levels.txt", TwoLevelsText());
  WriteFile(scratch / "notes.brakkel", "Brakkel levels, to do\n");
  WriteFile(run.data() / "mine.brakkel", CornerText());
  const struct {
    const char* what;
    fs::path content;
    bool loads;
    int levels;  // in play: 0, the built-in ones
  } cases[] = {
      {"a set named .txt", scratch / "levels.txt", true, 2},
      {"a note named .brakkel", scratch / "notes.brakkel", false, 0},
      {"a set among the game's files", run.data() / "mine.brakkel", true, 1},
      {"a game's file", run.data() / "fundo.raw", true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(frontend.Load(c.content.c_str()), c.loads) << Joined(frontend.LogLines());
    if (!c.loads) {
      ASSERT_EQ(frontend.Messages().size(), 1u);
      EXPECT_NE(frontend.Messages()[0].find("notes.brakkel is not in a folder of the game's files"),
                std::string::npos)
          << frontend.Messages()[0];
      continue;
    }
    frontend.Run(10);
    if (c.levels == 0) {
      EXPECT_EQ(LevelSetInPlay(), nullptr);
    } else {
      ASSERT_NE(LevelSetInPlay(), nullptr);
      EXPECT_EQ(LevelSetInPlay()->levels.size(), size_t(c.levels));
    }
    frontend.Unload();
  }
}

// A bad set is refused whole before anything plays: the frontend shows the file's name, the
// line and the fault, the log has its path; a load without content afterwards plays the
// built-in levels.
TEST_F(CoreSetTest, ABadSetIsRefusedWithItsLineAndNothingPlays) {
  std::string shortRow = TwoLevelsText();
  shortRow.replace(shortRow.find("44333322221111"), 14, "4433332222111");
  std::string noBlocks = CornerText();
  for (const char* row : {"1............2", "3............4"}) {
    noBlocks.replace(noBlocks.find(row), 14, std::string(14, '.'));
  }
  const std::string tooLarge =
      "Brakkel level set\n" + std::string(MAX_LEVEL_SET_BYTES, '#') + "\n" + CornerText().substr(18);
  const struct {
    const char* what;
    std::string text;
    int64_t line;  // where the fault is: 0, the whole file
  } cases[] = {
      {"a row of 13 cells", shortRow, 8},
      {"a level without a block", noBlocks, 2},
      {"no level", "Brakkel level set\n# nothing yet\n", 2},
      {"larger than a set may be", tooLarge, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LevelSet set;
    LevelSetProblem problem;
    ASSERT_FALSE(ParseLevelSet(c.text, set, problem));
    ASSERT_EQ(problem.line, c.line) << problem.message;
    const fs::path file = scratch / "bad.brakkel";
    WriteFile(file, c.text);
    const size_t messages = frontend.Messages().size();
    EXPECT_FALSE(frontend.Load(file.c_str()));
    const std::string where = c.line > 0 ? ":" + std::to_string(c.line) : "";
    ASSERT_EQ(frontend.Messages().size(), messages + 1);
    EXPECT_EQ(frontend.Messages().back(), "Brakkel: bad.brakkel" + where + ": " + problem.message);
    ASSERT_FALSE(frontend.LogLines().empty());
    EXPECT_EQ(frontend.LogLines().back(),
              "brakkel: " + file.string() + where + ": " + problem.message + "; nothing was loaded");
    frontend.Run(10);
    EXPECT_EQ(frontend.FramesShown(), 0) << "nothing plays";
  }
  ASSERT_TRUE(frontend.Load());
  frontend.Run(10);
  EXPECT_GT(frontend.FramesShown(), 0);
  EXPECT_EQ(LevelSetInPlay(), nullptr);
}

// ----- States that carry their set -----

// A state of a set, saved in play and in the level's message (away from play, where a load
// replays from the program's start), loads into a core with no content and plays on there
// with the same pictures and the same states as in the core that saved it; a reset there then
// starts that set.
TEST_F(CoreSetTest, ASetsStateLoadsIntoACoreWithNoContentAndPlaysOnIdentically) {
  const fs::path file = scratch / "two.brakkel";
  const struct {
    const char* where;
    int frames;
  } moments[] = {{"in play", FIRST_FRAME_OF_PLAY + 30}, {"in the level's message", IN_THE_MESSAGE}};
  for (const auto& moment : moments) {
    SCOPED_TRACE(moment.where);
    ASSERT_TRUE(frontend.Load(file.c_str()));
    RunSession(frontend, INTO_PLAY, moment.frames, {});
    const std::vector<uint8_t> saved = frontend.Save();
    ASSERT_FALSE(saved.empty());
    const Continuation original = Continue(frontend, 120, PLAY_KEYS);
    frontend.Unload();

    ASSERT_TRUE(frontend.Load());
    frontend.Run(30);
    ASSERT_TRUE(frontend.Restore(saved)) << Joined(frontend.LogLines());
    EXPECT_TRUE(frontend.Save() == saved) << "saved again before a frame: the same state";
    ExpectSameContinuation(original, Continue(frontend, 120, PLAY_KEYS));
    ASSERT_NE(LevelSetInPlay(), nullptr);
    EXPECT_TRUE(*LevelSetInPlay() == SetOf(TwoLevelsText()));
    frontend.Unload();
  }

  ASSERT_TRUE(frontend.Load(file.c_str()));
  RunSession(frontend, INTO_PLAY, FIRST_FRAME_OF_PLAY, {});
  const std::vector<uint8_t> saved = frontend.Save();
  frontend.Unload();
  ASSERT_TRUE(frontend.Load());
  ASSERT_TRUE(frontend.Restore(saved));
  frontend.Reset();
  RunSession(frontend, INTO_PLAY, IN_THE_MESSAGE, {});
  EXPECT_EQ(TextLine(1), "Entering Level 1 of 2") << "the set plays on after a reset";
  EXPECT_EQ(TextLine(3), "'Two Rows'");
}

// A state's size follows the levels: with none loaded it is what it always was (the header,
// the machine, the program, the key log); with a set it is that and the set's text as a save
// writes it, which a core without content takes, growing its states by it, and drops again
// with a state of the built-in levels.
TEST_F(CoreSetTest, AStatesSizeFollowsTheLevelsInPlay) {
  const size_t builtInBytes = 56 + SavedMachineBytes() + SavedProgramStateBytes() + 1024 * 8;
  const std::string twoText = LevelSetText(SetOf(TwoLevelsText()));
  const std::string cornerText = LevelSetText(SetOf(CornerText()));
  ASSERT_NE(twoText.size(), cornerText.size());

  ASSERT_TRUE(frontend.Load());
  EXPECT_EQ(retro_serialize_size(), builtInBytes);
  RunSession(frontend, INTO_PLAY, FIRST_FRAME_OF_PLAY, {});
  const std::vector<uint8_t> builtIn = frontend.Save();
  EXPECT_EQ(builtIn.size(), builtInBytes);
  frontend.Unload();

  std::vector<std::vector<uint8_t>> setStates;
  for (const auto& [name, text] : {std::pair{"two.brakkel", twoText},
                                   std::pair{"corner.brakkel", cornerText}}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(frontend.Load((scratch / name).c_str()));
    EXPECT_EQ(retro_serialize_size(), builtInBytes + text.size());
    RunSession(frontend, INTO_PLAY, FIRST_FRAME_OF_PLAY, {});
    std::vector<uint8_t> state = frontend.Save();
    ASSERT_EQ(state.size(), builtInBytes + text.size());
    EXPECT_EQ(std::string(state.begin() + static_cast<ptrdiff_t>(builtInBytes), state.end()), text)
        << "the set's text at the end";
    setStates.push_back(std::move(state));
    frontend.Unload();
  }

  ASSERT_TRUE(frontend.Load());
  ASSERT_TRUE(frontend.Restore(setStates[0]));
  EXPECT_EQ(retro_serialize_size(), builtInBytes + twoText.size());
  ASSERT_TRUE(frontend.Restore(setStates[1])) << "another set, in a core without content";
  EXPECT_EQ(retro_serialize_size(), builtInBytes + cornerText.size());
  ASSERT_TRUE(frontend.Restore(builtIn));
  EXPECT_EQ(retro_serialize_size(), builtInBytes);
  EXPECT_EQ(LevelSetInPlay(), nullptr);
  EXPECT_TRUE(frontend.Save() == builtIn);
}

}  // namespace
