// The program's saved state: crafted states refused with the program untouched, states saved
// in real play (a menu, a message, the last level) taken back byte for byte, and the frame
// count kept whether or not a trace is open.
#include "game/program_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "assets/font_loader.h"
#include "assets/palette_loader.h"
#include "assets/sprite_table.h"
#include "game/frame_loop.h"
#include "game/frame_trace.h"
#include "game/game_state.h"
#include "game/program_entry.h"
#include "levels/level_data.h"
#include "levels/level_set.h"
#include "machine/logical_clock.h"
#include "machine/program_end.h"
#include "tests/game/play_fixture.h"
#include "ui/text_lines.h"
#include "video/display_modes.h"
#include "video/text_drawing.h"

namespace {

// The buffer has exactly the size the program announces. A save that writes more trips Overflowed,
// and one that writes less leaves Written short, so each call also checks that
// SavedProgramStateBytes agrees with SaveProgramState.
std::vector<uint8_t> SaveNow() {
  std::vector<uint8_t> bytes(SavedProgramStateBytes());
  StateWriter out(bytes.data(), bytes.size());
  SaveProgramState(out);
  EXPECT_FALSE(out.Overflowed());
  EXPECT_EQ(out.Written(), bytes.size());
  return bytes;
}

// One object serves every Read, and the next Read may overwrite it. Restore from it before reading
// again, or copy it first as the crafted-state test does.
SavedProgramState& Scratch() {
  static SavedProgramState scratch;
  return scratch;
}

// Decodes into Scratch and leaves the running program alone. The program takes the state on only
// when a test passes Scratch to RestoreProgramState.
bool Read(const std::vector<uint8_t>& bytes) {
  StateReader in(bytes.data(), bytes.size());
  return ReadSavedProgramState(in, Scratch());
}

// A state from play: the game's font and sprites, a level read, a few frames with the pad
// turning and a lit block.
class ProgramStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartPlayMachine(&host_);
    // The bytes wrap at 256, which gives the font a recognisable pattern that a reset or a lost
    // restore would not reproduce by chance.
    for (int i = 0; i < 1024; ++i) FontBuffer[i] = static_cast<uint8_t>(i * 7);
    SetFontHalf(GAME_FONT, 0);
    ReadLevelName();
    ReadLevelGrid();
    GameState.levelNumber = 1;
    GameState.startMarker = CONTINUE_MARKER;
    GameState.ballX = 150;
    GameState.ballY = 180;
    // Both parts are 4 / sqrt(2), so the ball flies diagonally at speed 4, the speed DeflectBall
    // also gives it.
    GameState.ballDX = 2.828427f;
    GameState.ballDY = -2.828427f;
    SetTextLine(3, "Entering Level 1 of 5");
    TextLines[3].colour = 252;
    SetMenuItem(1, "Continue Game");
    // The key goes down at time 0 and is not released, so it is held through the five frames
    // below.
    host_.Down(0, "Right");
    for (int i = 0; i < 5; ++i) RunFrame();
  }
  void TearDown() override { StopPlayMachine(); }
  // The machine runs on this host, so it has to live until TearDown has stopped the machine. As a
  // fixture member it is destroyed after that.
  KeyEventsHost host_;
};

// One way to spoil a good state. The craft function changes the live program, and refusedField is
// the exact name RefusedProgramField must report, so a refusal for some other reason fails the
// test.
struct CraftedCase {
  const char* what;
  const char* refusedField;
  std::function<void()> craft;
};

// Each case starts from the same good state and should break one rule. If a case broke two, the
// reported name would depend on the order of the checks.
const CraftedCase CraftedCases[] = {
    {"a block-field cell of 30000", "BlockField", [] { BlockField[4][7] = 30000; }},
    {"a block-field cell of 9", "BlockField", [] { BlockField[1][1] = 9; }},
    {"a negative cell in the unused row", "BlockField", [] { BlockField[0][3] = -1; }},
    {"a chain row of 30000", "ColourChain",
     [] {
       // The chain's entries count from 1, so a length of 1 takes in ColourChain[1], and the bad
       // row lies inside the part in use.
       GameState.chainLength = 1;
       ColourChain[1] = {30000, 3};
     }},
    {"a chain column past the field", "ColourChain",
     [] {
       // The first entry is valid, so the refusal has to come from the second, whose column is one
       // past FIELD_COLUMNS.
       GameState.chainLength = 2;
       ColourChain[1] = {2, 3};
       ColourChain[2] = {2, FIELD_COLUMNS + 1};
     }},
    {"a chain entry at (0, 0) inside the length", "ColourChain",
     [] {
       GameState.chainLength = 1;
       ColourChain[1] = {0, 0};
     }},
    {"a stale chain entry outside the field", "ColourChain",
     [] { ColourChain[100] = {-5, 2}; }},
    {"a chain length past the chain", "chainLength",
     [] { GameState.chainLength = FIELD_ROWS * FIELD_COLUMNS + 1; }},
    {"a negative chain length", "chainLength", [] { GameState.chainLength = -1; }},
    {"both fonts 0", "lowFont",
     [] {
       VideoState.lowFont = 0;
       VideoState.highFont = 0;
     }},
    {"an unknown high font", "highFont", [] { VideoState.highFont = FONT_TABLE_COUNT; }},
    {"a page size of F0000000h", "pageBytes", [] { VideoState.pageBytes = 0xF0000000u; }},
    {"pages that do not fit a plane", "pageBytes",
     [] {
       // A page of 80 bytes by 800 lines takes 64000 bytes. One such page fits a plane of 65536
       // bytes, but two need 128000.
       VideoState.virtualHeight = 800;
       VideoState.pageBytes = 80u * 800;
     }},
    {"a page start beyond the pages", "pageOffset", [] { VideoState.pageOffset[2] = 60000; }},
    {"five pages", "pageCount", [] { VideoState.pageCount = 5; }},
    {"a draw page past the pages", "drawPage", [] { VideoState.drawPage = 3; }},
    {"a shown page past the pages", "shownPage", [] { VideoState.shownPage = 7; }},
    {"a draw offset of another page", "drawOffset", [] { VideoState.drawOffset = 0; }},
    {"a window past the largest", "windowOffset", [] { VideoState.windowOffset = 80; }},
    {"a palette dimming byte of 2", "paletteDimmed", [] { paletteDimmed = 2; }},
    {"a NaN ball position", "ballX",
     [] { GameState.ballX = std::numeric_limits<float>::quiet_NaN(); }},
    {"a ball position beyond a short", "ballY", [] { GameState.ballY = 1e9f; }},
    {"a ball far outside the walls", "ballX", [] { GameState.ballX = -40; }},
    {"an infinite ball speed", "ballDY",
     [] { GameState.ballDY = std::numeric_limits<float>::infinity(); }},
    {"a ball faster than the game moves it", "ballDX", [] { GameState.ballDX = 4.5f; }},
    {"a level read position past the end", "levelReadPosition",
     [] { program.play.levelReadPosition = LevelItemCount() + 1; }},
    {"a level read position inside a grid", "levelReadPosition",
     [] { program.play.levelReadPosition = LevelItemCount() - 1; }},
    {"a negative level read position", "levelReadPosition",
     [] { program.play.levelReadPosition = -1; }},
    {"a text colour past the palette", "TextLines.colour", [] { TextLines[3].colour = 256; }},
    {"a sprite too large for its slot", "SpriteTable.height",
     [] {
       SpriteTable[4].width = 16;
       SpriteTable[4].height = 16;
     }},
    {"a sprite of a negative width", "SpriteTable.width", [] { SpriteTable[1].width = -10; }},
    {"a sprite whose size overflows a short", "SpriteTable.height",
     [] {
       // 200 * 30000 is 6000000, far above the 32767 a short holds. A size check done in 16 bits
       // could wrap to a small number and let the sprite through.
       SpriteTable[2].width = 200;
       SpriteTable[2].height = 30000;
     }},
    {"an unknown start label", "startMarker", [] { GameState.startMarker = START_MARKER_COUNT; }},
    {"no lives", "lives", [] { GameSettings.lives = 0; }},
    {"a pad speed the menu does not have", "padSpeed", [] { GameSettings.padSpeed = 8; }},
    {"a wall randomness of 16", "wallRandomness", [] { GameSettings.wallRandomness = 16; }},
    {"a NaN brightness", "brightness",
     [] { GameSettings.brightness = std::numeric_limits<float>::quiet_NaN(); }},
    {"a level past the count", "levelNumber", [] { GameState.levelNumber = 6; }},
    {"more levels than the list has", "levelCount", [] { GameState.levelCount = 6; }},
    {"a pad radius the hits cannot give", "padRadius", [] { GameState.padRadius = 2000; }},
    {"an arc length that does not follow the radius", "padArcLength",
     [] { GameState.padArcLength = 30000; }},
    {"a pad pause past its length", "padHitCountdown",
     [] { GameState.padHitCountdown = 9; }},
    {"a segment far off the track", "PadRing.trackPos", [] { PadRing[6].trackPos = 30000; }},
    {"a random state past 24 bits", "randomState", [] { randomState = 1u << 24; }},
    {"a negative frame count", "traceFrame", [] { program.play.traceFrame = -1; }},
};

TEST_F(ProgramStateTest, ACraftedStateIsRefusedAndTheProgramIsUntouched) {
  const std::vector<uint8_t> good = SaveNow();
  // The untouched state must pass first. Otherwise the refusals below could come from a fault in
  // the starting state and would prove nothing about the cases.
  ASSERT_TRUE(Read(good)) << "the state from play is refused at " << RefusedProgramField();
  // A copy, because the Read of each crafted state works on Scratch and could leave its values
  // there.
  const SavedProgramState goodState = Scratch();
  for (const CraftedCase& c : CraftedCases) {
    SCOPED_TRACE(c.what);
    c.craft();
    const std::vector<uint8_t> crafted = SaveNow();
    // The program goes back to the good state before the crafted bytes are read. A Read that leaks
    // into the program then shows as a difference from the good bytes, and the next case starts
    // clean.
    RestoreProgramState(goodState);
    ASSERT_EQ(SaveNow(), good);
    // Guards against a case that sets a value the state already had, or a field that is not saved.
    // Its bytes would equal the good ones.
    ASSERT_NE(crafted, good) << "the case changed nothing";
    EXPECT_FALSE(Read(crafted));
    EXPECT_STREQ(RefusedProgramField(), c.refusedField);
    EXPECT_EQ(SaveNow(), good) << "a refused state changed the program";
  }
}

TEST_F(ProgramStateTest, ShortBytesAreRefused) {
  std::vector<uint8_t> bytes = SaveNow();
  const std::vector<uint8_t> before = bytes;
  // One missing byte is the smallest shortage, so a reader that checks its bounds only loosely
  // would miss it.
  bytes.pop_back();
  EXPECT_FALSE(Read(bytes));
  EXPECT_EQ(SaveNow(), before);
}

TEST_F(ProgramStateTest, AStateFromPlayComesBackByteForByte) {
  const std::vector<uint8_t> saved = SaveNow();
  ASSERT_TRUE(Read(saved)) << RefusedProgramField();
  // Without the reset, the last comparison would hold even if RestoreProgramState did nothing. The
  // ASSERT_NE after it confirms that the reset really changed the saved bytes.
  ResetProgramState();
  ASSERT_NE(SaveNow(), saved);
  RestoreProgramState(Scratch());
  EXPECT_EQ(SaveNow(), saved);
  EXPECT_EQ(VideoState.lowFont, GAME_FONT);
  // SetUp stored 100 * 7 = 700, which is 188 as a byte.
  EXPECT_EQ(FontBuffer[100], static_cast<uint8_t>(700));
  EXPECT_EQ(GameState.startMarker, CONTINUE_MARKER);
}

TEST_F(ProgramStateTest, StatesInEveryLevelAndAtTheEndOfTheListAreTaken) {
  // SetUp has already read level 1, so the reading goes on at level 2. Each level is read name
  // first, then grid, because the read position moves through the items in that order.
  for (int16_t level = 2; level <= BuiltInLevelCount(); ++level) {
    SCOPED_TRACE(level);
    ReadLevelName();
    ReadLevelGrid();
    GameState.levelNumber = level;
    RunFrame();
    EXPECT_TRUE(Read(SaveNow())) << RefusedProgramField();
  }
  EXPECT_EQ(program.play.levelReadPosition, LevelItemCount()) << "the last level was read";
}

TEST(LevelReadPosition, IsTheCountANameOrTheEnd) {
  // The list is one count followed by the levels, each a name and then its cells. Valid positions
  // are 0, 1 + k * level for the k levels already read, and so the end. Position 2 is the first
  // cell of level 1, and position level is its last. The case -level + 1 has the right remainder
  // but is negative, so a test of the remainder alone would wrongly take it.
  const int32_t level = 1 + FIELD_ROWS * FIELD_COLUMNS;
  const struct {
    int32_t position;
    bool taken;
  } cases[] = {
      {0, true},           {1, true},
      {1 + level, true},   {1 + 4 * level, true},
      {LevelItemCount(), true}, {LevelItemCount() + 1, false},
      {LevelItemCount() - 1, false}, {2, false},
      {level, false},      {-1, false},
      {-level + 1, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsLevelReadPosition(c.position), c.taken) << "position " << c.position;
}

// Seven levels, two more than the built-in five, each with one block.
LevelSet SevenLevels() {
  // The block sits at row n, column n, so no two levels have the same grid.
  LevelSet set;
  for (int n = 1; n <= 7; ++n) {
    LevelLayout level;
    level.name = "Seven " + std::to_string(n);
    level.cells[n][n] = 1;
    set.levels.push_back(level);
  }
  return set;
}

// Puts the built-in levels back when the scope ends, also when an ASSERT leaves the test early.
// The set in play is shared by the whole process, so later tests would otherwise run on the seven
// levels.
struct BuiltInLevelsAfterwards {
  ~BuiltInLevelsAfterwards() { PlayBuiltInLevels(); }
};

// The checks follow the set in play: its last level and its end are taken, one past it and
// the same state with the built-in five in play are not.
TEST_F(ProgramStateTest, ASetsLevelsAndEndAreTakenAndOnePastItRefused) {
  const BuiltInLevelsAfterwards builtIn;
  PlayLevelSet(SevenLevels());
  // One count plus seven levels of a name and a grid each.
  const int32_t setEnd = 1 + 7 * (1 + FIELD_ROWS * FIELD_COLUMNS);
  ASSERT_EQ(LevelItemCount(), setEnd);
  GameState.levelCount = 7;
  // Level 6 is the current level while the read position stands at the name of level 7.
  GameState.levelNumber = 6;
  MoveToLevel(7);
  EXPECT_TRUE(Read(SaveNow())) << "at level 7's name: " << RefusedProgramField();
  GameState.levelNumber = 7;
  program.play.levelReadPosition = setEnd;
  EXPECT_TRUE(Read(SaveNow())) << "at the set's end: " << RefusedProgramField();
  program.play.levelReadPosition = setEnd + 1;
  EXPECT_FALSE(Read(SaveNow()));
  EXPECT_STREQ(RefusedProgramField(), "levelReadPosition");
  // The position returns to the valid end, so the count of 8 is the only thing wrong with this
  // state.
  GameState.levelCount = 8;
  program.play.levelReadPosition = setEnd;
  EXPECT_FALSE(Read(SaveNow()));
  EXPECT_STREQ(RefusedProgramField(), "levelCount");

  GameState.levelCount = 7;
  // The position is now past the built-in list as well, yet levelCount is the name expected, so
  // the count has to be checked before the position.
  PlayBuiltInLevels();
  EXPECT_FALSE(Read(SaveNow())) << "seven levels with the built-in five in play";
  EXPECT_STREQ(RefusedProgramField(), "levelCount");
  // With count and number valid for five levels, the position left over from the set is the
  // remaining reason to refuse.
  GameState.levelCount = 5;
  GameState.levelNumber = 5;
  EXPECT_FALSE(Read(SaveNow())) << "the set's end with the built-in five in play";
  EXPECT_STREQ(RefusedProgramField(), "levelReadPosition");
}

TEST(LevelReadPosition, FollowsTheSetInPlay) {
  const BuiltInLevelsAfterwards builtIn;
  const int32_t level = 1 + FIELD_ROWS * FIELD_COLUMNS;
  // With seven levels this same number is the position of level 6's name, so it is taken under
  // both sets. The position 7 * level is the last cell of level 7, and 1 + 8 * level would fit a
  // name but lies past the end.
  const int32_t builtInEnd = 1 + 5 * level;
  PlayLevelSet(SevenLevels());
  const struct {
    int32_t position;
    bool taken;
  } cases[] = {
      {0, true},  {1, true},  {builtInEnd, true},       {1 + 6 * level, true},
      {1 + 7 * level, true},  {2 + 7 * level, false},   {7 * level, false},
      {1 + 8 * level, false}, {builtInEnd + 1, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsLevelReadPosition(c.position), c.taken) << "position " << c.position;
  PlayBuiltInLevels();
  EXPECT_FALSE(IsLevelReadPosition(1 + 6 * level)) << "past the built-in five";
  EXPECT_TRUE(IsLevelReadPosition(builtInEnd));
}

// Saves the program at chosen logical times from inside the game's own loops: at a keyboard
// poll of a menu or a message, or at a retrace of the frame loop.
class SavingHost : public KeyEventsHost {
 public:
  // Times must be added in rising order, because Take looks at the first one only.
  void SaveAtPoll(int64_t atMs) { pollTimes_.push_back(atMs); }
  void SaveAtFrame(int64_t atMs) { frameTimes_.push_back(atMs); }
  void QuitAt(int64_t atMs) { quitAtMs_ = atMs; }
  // The base class handles its due keys first, then a due save is taken, and only then is the quit
  // requested, so a save due at the same poll is not lost.
  void KeyboardPoll() override {
    KeyEventsHost::KeyboardPoll();
    Take(pollTimes_, false);
    if (LogicalMs() >= quitAtMs_) RequestQuit();
  }
  void Retrace() override {
    // Retraces outside the frame loop are passed over. A save due then waits for the next retrace
    // the loop itself is waiting for.
    if (FrameLoopAwaitsRetrace()) Take(frameTimes_, true);
  }
  // The dimming flag is copied at the moment of saving, since the program has moved on by the time
  // the test looks at it.
  struct Saved {
    int64_t atMs;
    bool inFrameLoop;
    int16_t paletteDimmed;
    std::vector<uint8_t> bytes;
  };
  std::vector<Saved> saved;

 private:
  void Take(std::vector<int64_t>& times, bool inFrameLoop) {
    // Takes at most one save per call, at the first call at or after the time asked for. The
    // recorded atMs is the actual time and can be later than the one requested.
    if (times.empty() || LogicalMs() < times.front()) return;
    times.erase(times.begin());
    saved.push_back({LogicalMs(), inFrameLoop, paletteDimmed, SaveNow()});
  }
  std::vector<int64_t> pollTimes_, frameTimes_;
  // The run ends after 60000 logical ms if the test sets no other time, so a forgotten QuitAt does
  // not leave the program running.
  int64_t quitAtMs_ = 60000;
};

TEST(ProgramStateInPlay, StatesSavedInAMenuAMessageAndPlayAreTakenAndComeBackByteForByte) {
  SavingHost host;
  StartPlayMachine(&host);
  host.SaveAtPoll(500);    // the title menu
  host.Tap(1000, "Enter");  // Start Game
  host.SaveAtPoll(2000);   // the level-start message
  host.Tap(3000, "Space");
  host.Down(3500, "Right");
  // From 4000 to 9000 in steps of 250 gives 21 saves. With the two taken at polls that makes the
  // 23 expected below.
  for (int64_t t = 4000; t <= 9000; t += 250) host.SaveAtFrame(t);
  host.QuitAt(9500);
  testing::internal::CaptureStdout();
  RunProgram();
  testing::internal::GetCapturedStdout();
  StopPlayMachine();

  ASSERT_EQ(host.saved.size(), 23u);
  EXPECT_FALSE(host.saved[0].inFrameLoop);
  EXPECT_EQ(host.saved[1].paletteDimmed, 1) << "saved while the message was on screen";
  for (const SavingHost::Saved& state : host.saved) {
    SCOPED_TRACE(state.atMs);
    ASSERT_TRUE(Read(state.bytes)) << "refused at " << RefusedProgramField();
    // Each state is restored over a reset program, so nothing left from the run or from the
    // previous state can make the bytes match.
    ResetProgramState();
    RestoreProgramState(Scratch());
    EXPECT_EQ(SaveNow(), state.bytes);
  }
}

TEST(TraceFrame, CountsEveryFrameWithoutATraceAndIsSavedAndRestored) {
  StartPlayMachine();
  KeyboardPressKey(KeyNamed("A"));  // a byte for every frame's controls; the pad stands
  GameState.ballX = 60;
  GameState.ballY = 60;
  ASSERT_EQ(program.play.traceFrame, 0);
  for (int i = 0; i < 3; ++i) RunFrame();
  EXPECT_EQ(program.play.traceFrame, 3) << "no trace is open";
  // Saved at frame 3, with two more frames run after it. Going back from 5 to 3 shows that the
  // count comes from the saved state.
  const std::vector<uint8_t> saved = SaveNow();
  RunFrame();
  RunFrame();
  EXPECT_EQ(program.play.traceFrame, 5);
  ASSERT_TRUE(Read(saved)) << RefusedProgramField();
  RestoreProgramState(Scratch());
  EXPECT_EQ(program.play.traceFrame, 3);
  ResetProgramState();
  EXPECT_EQ(program.play.traceFrame, 0);
  StopPlayMachine();
}

}  // namespace
