// What a load of a saved state checks, and what a save refuses: a state with any header bit
// changed, or with a value behind a good checksum that no save writes, is refused with the
// game exactly as it was; so is one of other levels than the core plays, and one whose level
// set no save writes; saving is refused past the replay bound and past a full key log, and
// both come back in play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "game/frame_loop.h"
#include "game/program.h"
#include "game/program_state.h"
#include "hosts/libretro/core_game.h"
#include "levels/level_set.h"
#include "machine/saved_machine.h"
#include "machine/state_bytes.h"
#include "machine/time_of_day.h"
#include "machine/vga.h"
#include "machine/video_bios.h"
#include "video/display_modes.h"
#include "tests/libretro/core_session.h"
#include "tests/libretro/rgb_picture.h"
#include "tests/libretro/test_frontend.h"
#include "tests/libretro/test_sets.h"
#include "tests/support/brakkel_run.h"
#include "tests/support/scratch_folder.h"

namespace {

// Where a state keeps what these tests change: its header, then the machine and the program
// of its base, then the key log.
constexpr size_t HEADER_BYTES = 56;
constexpr size_t BASE_KIND_AT = 24;
constexpr size_t FRAMES_SINCE_BASE_AT = 28;
constexpr size_t KEY_COUNT_AT = 32;
constexpr size_t LEVEL_SET_BYTES_AT = 36;
constexpr size_t START_HUNDREDTHS_AT = 40;
constexpr size_t KEY_BYTES = 8;  // frame (4), key (2), down (1), unused (1)
constexpr size_t KEY_LOG_CAPACITY = 1024;
size_t KeysAt() { return HEADER_BYTES + SavedMachineBytes() + SavedProgramStateBytes(); }
size_t MachineAt(size_t offsetInMachine) { return HEADER_BYTES + offsetInMachine; }

template <typename T>
T Get(const std::vector<uint8_t>& state, size_t at) {
  T value;
  std::memcpy(&value, state.data() + at, sizeof value);
  return value;
}
template <typename T>
void Put(std::vector<uint8_t>& state, size_t at, T value) {
  std::memcpy(state.data() + at, &value, sizeof value);
}

const std::vector<SessionKey> INTO_PLAY = {
    {20, "A", true}, {22, "A", false}, {120, "B", true}, {122, "B", false}};
constexpr int FIRST_FRAME_OF_PLAY = 124;

// The title menu from play, with keys since play was left: a state on a frame of play, with
// keys and frames to replay.
const std::vector<SessionKey> INTO_THE_MENU_FROM_PLAY = {
    INTO_PLAY[0], INTO_PLAY[1], INTO_PLAY[2], INTO_PLAY[3],
    {FIRST_FRAME_OF_PLAY + 20, "Start", true}, {FIRST_FRAME_OF_PLAY + 22, "Start", false},
    {FIRST_FRAME_OF_PLAY + 40, "Down", true}, {FIRST_FRAME_OF_PLAY + 41, "Down", false}};
constexpr int IN_THE_MENU_FROM_PLAY = FIRST_FRAME_OF_PLAY + 60;

class CoreStateTest : public ::testing::Test {
 protected:
  // The game at a moment, and the frame that follows it without any load.
  void TakeTheMoment() {
    moment = frontend.Save();
    ASSERT_FALSE(moment.empty());
    frontend.Run();
    nextPicture = frontend.Frame();
    nextState = frontend.Save();
    ASSERT_TRUE(frontend.Restore(moment));
  }

  // Loads bytes that must be refused, with `logged` in the reason; then the game must be as
  // it was: saved again it is the same bytes, and its next frame is the one it would have
  // shown. It is put back at the moment afterwards.
  void ExpectRefusedWithTheGameUnchanged(const std::vector<uint8_t>& bytes, const char* logged) {
    const size_t lines = frontend.LogLines().size();
    EXPECT_FALSE(frontend.Restore(bytes));
    ASSERT_GT(frontend.LogLines().size(), lines) << "a refusal is logged";
    EXPECT_NE(frontend.LogLines().back().find(logged), std::string::npos)
        << frontend.LogLines().back();
    EXPECT_TRUE(frontend.Save() == moment) << "the game untouched";
    frontend.Run();
    EXPECT_EQ(PictureDifference(nextPicture, frontend.Frame()), "") << "the next frame";
    EXPECT_TRUE(frontend.Save() == nextState) << "the state after the next frame";
    ASSERT_TRUE(frontend.Restore(moment));
  }

  TestFrontend frontend;
  std::vector<uint8_t> moment;
  RgbPicture nextPicture;
  std::vector<uint8_t> nextState;
};

// Each header byte with one bit changed: the magic, the version fields, the base, the frames,
// the keys, the set's length, the start time and the checksum itself.
TEST_F(CoreStateTest, AStateWithAnyHeaderBitChangedIsRefusedAndTheGameGoesOnAsWithoutTheLoad) {
  ASSERT_TRUE(frontend.Load());
  RunSession(frontend, INTO_THE_MENU_FROM_PLAY, IN_THE_MENU_FROM_PLAY, {});
  ASSERT_FALSE(FrameLoopAwaitsRetrace());
  TakeTheMoment();
  const std::vector<uint8_t> good = moment;
  ASSERT_EQ(Get<uint32_t>(good, BASE_KIND_AT), 1u) << "a frame of play under the menu";
  ASSERT_GT(Get<uint32_t>(good, KEY_COUNT_AT), 0u);
  for (size_t at = 0; at < HEADER_BYTES; ++at) {
    SCOPED_TRACE("header byte " + std::to_string(at));
    std::vector<uint8_t> flipped = good;
    flipped[at] ^= static_cast<uint8_t>(1u << (at % 8));
    // The magic and the version fields are read first; then the length, with the set's text,
    // that the bytes must have; every other byte is under the checksum.
    const bool inTheSetsLength = at >= LEVEL_SET_BYTES_AT && at < LEVEL_SET_BYTES_AT + 4;
    const char* logged = at < 8                ? "not a state"
                         : at < BASE_KIND_AT   ? "another version"
                         : inTheSetsLength     ? "cut short"
                                               : "checksum";
    ExpectRefusedWithTheGameUnchanged(flipped, logged);
  }
}

// Behind a good checksum: a state made by hand, with a value no save writes.
TEST_F(CoreStateTest, AStateWithAValueNoSaveWritesIsRefusedAndTheGameGoesOnAsWithoutTheLoad) {
  ASSERT_TRUE(frontend.Load());
  RunSession(frontend, INTO_THE_MENU_FROM_PLAY, IN_THE_MENU_FROM_PLAY, {});
  TakeTheMoment();
  const std::vector<uint8_t> good = moment;
  const uint32_t frames = Get<uint32_t>(good, FRAMES_SINCE_BASE_AT);
  ASSERT_GE(Get<uint32_t>(good, KEY_COUNT_AT), 2u) << "the menu's keys are in the state";
  std::vector<uint8_t> resealed = good;
  CoreGame::Seal(resealed.data(), resealed.size());
  ASSERT_TRUE(resealed == good) << "Seal gives the checksum a save gives";

  const size_t clockAt = MachineAt(sizeof(Vga) + sizeof(VideoBios));
  const size_t sequencerIndexAt = MachineAt(offsetof(Vga, sequencer) + offsetof(VgaSequencer, index));
  const size_t key0 = KeysAt();
  const size_t key1 = KeysAt() + KEY_BYTES;
  const struct {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> change;
    const char* logged;
  } cases[] = {
      {"an unknown base kind", [](auto& s) { Put<uint32_t>(s, BASE_KIND_AT, 2); }, "header"},
      {"the base kind 1 made 0 (the start)", [](auto& s) { Put<uint32_t>(s, BASE_KIND_AT, 0); },
       "unused"},
      {"more keys than the log holds",
       [](auto& s) { Put<uint32_t>(s, KEY_COUNT_AT, KEY_LOG_CAPACITY + 1); }, "header"},
      {"frames since the base FFFFFFFFh",
       [](auto& s) { Put<uint32_t>(s, FRAMES_SINCE_BASE_AT, 0xFFFFFFFFu); }, "replay"},
      {"a start at midnight's end",
       [](auto& s) { Put<int64_t>(s, START_HUNDREDTHS_AT, HUNDREDTHS_PER_DAY); }, "header"},
      {"a start before midnight", [](auto& s) { Put<int64_t>(s, START_HUNDREDTHS_AT, -1); },
       "header"},
      {"a level set longer than a set may be",
       [](auto& s) {
         Put<uint32_t>(s, LEVEL_SET_BYTES_AT, MAX_LEVEL_SET_BYTES + 1);
         s.resize(s.size() + MAX_LEVEL_SET_BYTES + 1, '.');
       },
       "header"},
      {"the clock near its maximum",
       [clockAt](auto& s) { Put<int64_t>(s, clockAt, std::numeric_limits<int64_t>::max() - 5); },
       "the clock"},
      {"a sequencer index out of range",
       [sequencerIndexAt](auto& s) { Put<uint8_t>(s, sequencerIndexAt, SEQ_REGISTER_COUNT); },
       "index registers"},
      {"keys out of order",
       [key0, key1](auto& s) { Put<uint32_t>(s, key0, Get<uint32_t>(s, key1) + 1); }, "keys"},
      {"a key after the last frame",
       [key1, frames](auto& s) { Put<uint32_t>(s, key1, frames + 1); }, "keys"},
      {"a key the machine has not", [key0](auto& s) { Put<uint16_t>(s, key0 + 4, 0x7FFF); },
       "keys"},
      {"a key neither down nor up", [key0](auto& s) { Put<uint8_t>(s, key0 + 6, 2); }, "keys"},
      {"a key's unused byte", [key0](auto& s) { Put<uint8_t>(s, key0 + 7, 1); }, "keys"},
      {"a byte in the log past its keys",
       [](auto& s) { s[KeysAt() + KEY_LOG_CAPACITY * KEY_BYTES - 1] = 1; }, "unused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> crafted = good;
    c.change(crafted);
    CoreGame::Seal(crafted.data(), crafted.size());
    ExpectRefusedWithTheGameUnchanged(crafted, c.logged);
  }
}

// The live program, changed, as a state's program part: what a state made by hand from a
// real one holds. The program is put back as it was afterwards.
std::vector<uint8_t> ProgramBytesWith(const std::function<void()>& change) {
  std::vector<uint8_t> before(SavedProgramStateBytes());
  StateWriter keep(before.data(), before.size());
  SaveProgramState(keep);
  change();
  std::vector<uint8_t> changed(SavedProgramStateBytes());
  StateWriter out(changed.data(), changed.size());
  SaveProgramState(out);
  static SavedProgramState original;
  StateReader back(before.data(), before.size());
  EXPECT_TRUE(ReadSavedProgramState(back, original));
  RestoreProgramState(original);
  return changed;
}

// The program's values that broke memory or took seconds a frame, in a state of play with its
// checksum made right: each is refused, naming its field, with the game as it was.
TEST_F(CoreStateTest, AStateOfPlayWithAProgramValuePlayCannotReachIsRefused) {
  ASSERT_TRUE(frontend.Load());
  RunSession(frontend, INTO_PLAY, FIRST_FRAME_OF_PLAY + 30, {});
  ASSERT_TRUE(FrameLoopAwaitsRetrace());
  TakeTheMoment();
  const size_t programAt = MachineAt(SavedMachineBytes());
  const struct {
    const char* what;
    std::function<void()> change;
    const char* logged;
  } cases[] = {
      {"a block-field cell of 30000", [] { BlockField[5][7] = 30000; }, "BlockField"},
      {"a colour-chain row of 30000", [] { ColourChain[1].row = 30000; }, "ColourChain"},
      {"both fonts 0",
       [] {
         VideoState.lowFont = NO_FONT;
         VideoState.highFont = NO_FONT;
       },
       "lowFont"},
      {"a page size of F0000000h", [] { VideoState.pageBytes = 0xF0000000u; }, "pageBytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> crafted = moment;
    const std::vector<uint8_t> program = ProgramBytesWith(c.change);
    std::copy(program.begin(), program.end(), crafted.begin() + static_cast<ptrdiff_t>(programAt));
    CoreGame::Seal(crafted.data(), crafted.size());
    ASSERT_FALSE(crafted == moment);
    ExpectRefusedWithTheGameUnchanged(crafted, c.logged);
  }
}

// Sets the replay bound for a test, and puts the real one back after it.
class ReplayLimit {
 public:
  explicit ReplayLimit(uint32_t frames) : before_(CoreGame::SetReplayFrameLimit(frames)) {}
  ~ReplayLimit() { CoreGame::SetReplayFrameLimit(before_); }

 private:
  uint32_t before_;
};

// Away from play a load replays the frames since; past the bound saving is refused with the
// reason, a state beyond it is not loaded, and the next frame of play saves again.
TEST_F(CoreStateTest, SavingIsRefusedPastTheReplayBoundUntilPlay) {
  constexpr uint32_t LIMIT = 100;
  const ReplayLimit limit(LIMIT);
  ASSERT_TRUE(frontend.Load());
  frontend.Run(LIMIT - 1);
  const std::vector<uint8_t> atTheBound = frontend.Save();
  ASSERT_FALSE(atTheBound.empty()) << "the title menu at frame " << LIMIT - 1;
  EXPECT_EQ(Get<uint32_t>(atTheBound, FRAMES_SINCE_BASE_AT), LIMIT - 1) << "from the start";
  frontend.Run();
  EXPECT_FALSE(frontend.Save().empty()) << "at the bound itself";
  frontend.Run();
  EXPECT_TRUE(frontend.Save().empty()) << "past the bound";
  const std::string reason = "too long since the last frame of play";
  ASSERT_FALSE(frontend.LogLines().empty());
  EXPECT_NE(frontend.LogLines().back().find(reason), std::string::npos)
      << frontend.LogLines().back();

  ASSERT_TRUE(frontend.Restore(atTheBound));
  TakeTheMoment();
  std::vector<uint8_t> beyond = atTheBound;
  Put<uint32_t>(beyond, FRAMES_SINCE_BASE_AT, LIMIT + 1);
  CoreGame::Seal(beyond.data(), beyond.size());
  ExpectRefusedWithTheGameUnchanged(beyond, "replay");

  frontend.Reset();
  RunSession(frontend, INTO_PLAY, FIRST_FRAME_OF_PLAY, {});
  ASSERT_TRUE(FrameLoopAwaitsRetrace());
  EXPECT_FALSE(frontend.Save().empty()) << "in play";
}

// Toggles keys that move nothing in play or a menu (the modifiers), each run a change.
class ModifierToggler {
 public:
  explicit ModifierToggler(TestFrontend& frontend) : frontend_(frontend) {}
  // The first `count` of them, each down if it was up and up if it was down.
  void Toggle(size_t count) {
    for (size_t i = 0; i < count; ++i) {
      down_[i] = !down_[i];
      frontend_.Key(KEYS[i], down_[i]);
    }
  }
  void ReleaseAll() {
    for (size_t i = 0; i < std::size(KEYS); ++i) {
      if (down_[i]) frontend_.Key(KEYS[i], false);
      down_[i] = false;
    }
  }

 private:
  static constexpr unsigned KEYS[] = {RETROK_LSHIFT, RETROK_RSHIFT, RETROK_LCTRL, RETROK_LALT};
  TestFrontend& frontend_;
  bool down_[std::size(KEYS)] = {};
};

// The key log holds the keys since the last frame of play: in play, however many keys are
// pressed, every frame saves; in the menu after it, a state holds only the frames since play
// was left.
TEST_F(CoreStateTest, InPlayEveryFrameIsABaseHoweverManyKeys) {
  ASSERT_TRUE(frontend.Load());
  RunSession(frontend, INTO_PLAY, FIRST_FRAME_OF_PLAY, {});
  ModifierToggler toggler(frontend);
  // Keys in every frame of play; a lost ball's message is ended with Space, and after a game
  // over the title menu starts the next game with it.
  int framesOfPlay = 0;
  for (int frame = 0; frame < 5000 && framesOfPlay < 300; ++frame) {
    if (FrameLoopAwaitsRetrace()) {
      toggler.Toggle(4);
      frontend.Run();
      ++framesOfPlay;
    } else if (frame % 20 == 0) {
      frontend.Tap(RETRO_DEVICE_ID_JOYPAD_B);
    } else {
      frontend.Run();
    }
    ASSERT_FALSE(frontend.Save().empty()) << "frame " << frame << " after play began";
  }
  ASSERT_EQ(framesOfPlay, 300) << "more key events in play than the key log holds";
  toggler.ReleaseAll();
  for (int frame = 0; frame < 5000 && !FrameLoopAwaitsRetrace(); ++frame) {
    frontend.Hold(RETRO_DEVICE_ID_JOYPAD_B, frame % 20 == 0);
    frontend.Run();
  }
  frontend.Hold(RETRO_DEVICE_ID_JOYPAD_B, false);
  frontend.Run();
  ASSERT_TRUE(FrameLoopAwaitsRetrace());
  frontend.Tap(RETRO_DEVICE_ID_JOYPAD_START);
  frontend.Run(8);
  ASSERT_FALSE(FrameLoopAwaitsRetrace()) << "in the title menu";
  const std::vector<uint8_t> saved = frontend.Save();
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(Get<uint32_t>(saved, BASE_KIND_AT), 1u) << "on the last frame of play";
  EXPECT_LE(Get<uint32_t>(saved, FRAMES_SINCE_BASE_AT), 10u) << "the frames since play was left";
}

// Away from play the log holds 1,024 key events: a state with all of them loads, the next one
// is refused with the reason, and back in play the first frame saves again.
TEST_F(CoreStateTest, TheKeyLogHoldsItsCapacityAndEmptiesAtTheNextFrameOfPlay) {
  ASSERT_TRUE(frontend.Load());
  RunSession(frontend, INTO_PLAY, FIRST_FRAME_OF_PLAY + 10, {});
  frontend.Tap(RETRO_DEVICE_ID_JOYPAD_START);  // the title menu from play: Continue Game
  frontend.Run(5);
  ASSERT_FALSE(FrameLoopAwaitsRetrace());
  ModifierToggler toggler(frontend);
  std::vector<uint8_t> lastSaved = frontend.Save();
  ASSERT_FALSE(lastSaved.empty());
  int refusedAt = -1;
  for (int frame = 0; frame < 1100 && refusedAt < 0; ++frame) {
    toggler.Toggle(1);
    frontend.Run();
    std::vector<uint8_t> state = frontend.Save();
    if (state.empty()) {
      refusedAt = frame;
    } else {
      lastSaved = std::move(state);
    }
  }
  ASSERT_GE(refusedAt, 0) << "saving refused once the log is full";
  ASSERT_FALSE(frontend.LogLines().empty());
  EXPECT_NE(frontend.LogLines().back().find("too many keys"), std::string::npos)
      << frontend.LogLines().back();
  EXPECT_EQ(Get<uint32_t>(lastSaved, KEY_COUNT_AT), KEY_LOG_CAPACITY) << "the last state saved";
  EXPECT_FALSE(FrameLoopAwaitsRetrace()) << "still in the menu";

  toggler.ReleaseAll();
  frontend.Tap(RETRO_DEVICE_ID_JOYPAD_A);  // Continue Game
  bool savedInPlay = false;
  for (int frame = 0; frame < 60 && !savedInPlay; ++frame) {
    frontend.Run();
    savedInPlay = FrameLoopAwaitsRetrace() && !frontend.Save().empty();
  }
  EXPECT_TRUE(savedInPlay) << "play saves again";

  // The last state with a full log loads, and plays on as it did.
  EXPECT_TRUE(frontend.Restore(lastSaved));
  EXPECT_TRUE(frontend.Save() == lastSaved);
}

// The checks refuse only what play cannot reach: a long game of random buttons (menus, the
// setup, brightness steps, lost balls, game overs) saves at every frame, and every state it
// saves loads and saves again as the same bytes.
TEST_F(CoreStateTest, EveryStateOfALongRandomGameLoads) {
  ASSERT_TRUE(frontend.Load());
  const unsigned buttons[] = {RETRO_DEVICE_ID_JOYPAD_LEFT,  RETRO_DEVICE_ID_JOYPAD_RIGHT,
                              RETRO_DEVICE_ID_JOYPAD_UP,    RETRO_DEVICE_ID_JOYPAD_DOWN,
                              RETRO_DEVICE_ID_JOYPAD_A,     RETRO_DEVICE_ID_JOYPAD_B,
                              RETRO_DEVICE_ID_JOYPAD_START, RETRO_DEVICE_ID_JOYPAD_L,
                              RETRO_DEVICE_ID_JOYPAD_R};
  // A small fixed generator: the same game every run. Start (the title menu) and its Quit
  // are rare, so most of the game is play.
  uint32_t seed = 12345;
  const auto next = [&seed](uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % below;
  };
  int saved = 0, played = 0;
  for (int frame = 0; frame < 6000 && !frontend.ShutdownAsked(); ++frame) {
    if (next(8) == 0) {
      const unsigned button = buttons[next(std::size(buttons))];
      const bool rare = button == RETRO_DEVICE_ID_JOYPAD_START;
      if (!rare || next(20) == 0) frontend.Hold(button, next(2) == 0);
    }
    frontend.Run();
    if (FrameLoopAwaitsRetrace()) ++played;
    const std::vector<uint8_t> state = frontend.Save();
    if (state.empty()) continue;  // the key log away from play, or the game's end
    ++saved;
    ASSERT_TRUE(frontend.Restore(state))
        << "frame " << frame << ": " << frontend.LogLines().back();
    ASSERT_TRUE(frontend.Save() == state) << "frame " << frame;
  }
  EXPECT_GT(saved, 5000) << "states saved";
  EXPECT_GT(played, 1000) << "frames of play";
}

// A state in play of the levels in a file, and one of the built-in levels, each saved by a core
// loaded for it; the frontend is left unloaded.
struct LevelStates {
  std::vector<uint8_t> twoLevels;
  std::vector<uint8_t> builtIn;
};
LevelStates SaveLevelStates(TestFrontend& frontend, const std::filesystem::path& twoLevels) {
  LevelStates states;
  for (const bool withSet : {true, false}) {
    frontend.Load(withSet ? twoLevels.c_str() : nullptr);
    RunSession(frontend, INTO_PLAY, FIRST_FRAME_OF_PLAY + 30, {});
    (withSet ? states.twoLevels : states.builtIn) = frontend.Save();
    frontend.Unload();
  }
  return states;
}

// A core plays the levels its content gives, and takes no state of others: a core given a set
// none of another set nor one without a set, a core given a game's folder none of a set. The
// same set written otherwise (other line ends, no comments) is the same set.
TEST_F(CoreStateTest, AStateOfOtherLevelsThanTheCorePlaysIsRefused) {
  const ScratchFolder scratch("sets");
  WriteFile(scratch / "two.brakkel", TwoLevelsText());
  WriteFile(scratch / "corner.brakkel", CornerText());
  WriteFile(scratch / "two-as-saved.brakkel", LevelSetText(SetOf(TwoLevelsText())));
  const BrakkelRunFolder run;
  const LevelStates states = SaveLevelStates(frontend, scratch / "two.brakkel");
  ASSERT_FALSE(states.twoLevels.empty());
  ASSERT_FALSE(states.builtIn.empty());
  const struct {
    const char* what;
    std::filesystem::path content;
    const std::vector<uint8_t>& state;
    const char* logged;  // null: it loads
  } cases[] = {
      {"a state of two levels, a core of the corner", scratch / "corner.brakkel",
       states.twoLevels, "another level set"},
      {"a state without a set, a core of two levels", scratch / "two.brakkel", states.builtIn,
       "has no level set"},
      {"a state of two levels, a core of a game's folder", run.data() / "fundo.raw",
       states.twoLevels, "folder"},
      {"a state of two levels, a core of the same set as a save writes it",
       scratch / "two-as-saved.brakkel", states.twoLevels, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(frontend.Load(c.content.c_str()));
    RunSession(frontend, INTO_PLAY, FIRST_FRAME_OF_PLAY + 10, {});
    TakeTheMoment();
    if (c.logged != nullptr) {
      ExpectRefusedWithTheGameUnchanged(c.state, c.logged);
    } else {
      EXPECT_TRUE(frontend.Restore(c.state));
      EXPECT_TRUE(frontend.Save() == c.state) << "the same moment";
    }
    frontend.Unload();
  }
}

// A state's set behind a good checksum is read as a set file is, and only as a save writes it;
// the game's checks follow the state's set, not the one in play: a state at level 1 of 2 with
// a set of one level is refused, in a core that plays the two.
TEST_F(CoreStateTest, AStateWhoseLevelSetNoSaveWritesIsRefused) {
  const ScratchFolder scratch("sets");
  WriteFile(scratch / "two.brakkel", TwoLevelsText());
  const std::vector<uint8_t> good = SaveLevelStates(frontend, scratch / "two.brakkel").twoLevels;
  ASSERT_FALSE(good.empty());
  ASSERT_TRUE(frontend.Load());
  ASSERT_TRUE(frontend.Restore(good)) << "a core without content takes a set's state";
  TakeTheMoment();
  const size_t textAt = CoreGame::FixedStateBytes();
  const std::string text(good.begin() + static_cast<ptrdiff_t>(textAt), good.end());
  ASSERT_EQ(text, LevelSetText(SetOf(TwoLevelsText())));
  LevelSet firstLevelOnly = SetOf(TwoLevelsText());
  firstLevelOnly.levels.resize(1);
  const auto withText = [&](const std::string& other) {
    std::vector<uint8_t> crafted(good.begin(), good.begin() + static_cast<ptrdiff_t>(textAt));
    crafted.insert(crafted.end(), other.begin(), other.end());
    Put<uint32_t>(crafted, LEVEL_SET_BYTES_AT, static_cast<uint32_t>(other.size()));
    return crafted;
  };
  std::string badCell = text;
  badCell[badCell.find('1')] = 'x';
  const std::string firstLine = "Brakkel level set\n";
  ASSERT_EQ(text.rfind(firstLine, 0), 0u);
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* logged;
  } cases[] = {
      {"a cell that is not one", withText(badCell), "the state's level set is damaged: line"},
      {"not a set at all", withText(std::string(text.size(), '1')),
       "the state's level set is damaged: line 1"},
      {"a comment in it", withText(firstLine + "# a note\n" + text.substr(firstLine.size())),
       "not as a save writes it"},
      {"the set's first level only", withText(LevelSetText(firstLevelOnly)), "levelCount"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> crafted = c.bytes;
    CoreGame::Seal(crafted.data(), crafted.size());
    ExpectRefusedWithTheGameUnchanged(crafted, c.logged);
  }
}

}  // namespace
