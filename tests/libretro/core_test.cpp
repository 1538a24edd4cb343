// The core through a small frontend that calls it as RetroArch does: what it tells the
// frontend, the pictures it hands over beside the headless host's, its keys, reset, unload
// and load again, the end of the program, content folders, and saved states.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "game/frame_loop.h"
#include "game/game_state.h"
#include "hosts/libretro/core_game.h"
#include "hosts/libretro/core_keys.h"
#include "machine/host_keyboard.h"
#include "machine/keyboard_state.h"
#include "machine/logical_clock.h"
#include "machine/machine.h"
#include "machine/vga_timing.h"
#include "tests/libretro/core_session.h"
#include "tests/libretro/rgb_picture.h"
#include "tests/libretro/test_frontend.h"
#include "tests/support/brakkel_run.h"

namespace fs = std::filesystem;

namespace {

void ExpectSameAsHeadless(const SessionRecord& session) {
  std::string error;
  const std::map<int, RgbPicture> shots = HeadlessShots(session, error);
  ASSERT_EQ(shots.size(), session.pictures.size()) << error;
  for (const auto& [frame, picture] : session.pictures) {
    EXPECT_EQ(PictureDifference(shots.at(frame), picture), "")
        << "frame " << frame << " at " << session.ms[frame] << " ms";
  }
}

std::vector<int> EveryTenth(int frames) {
  std::vector<int> shots;
  for (int frame = 10; frame <= frames; frame += 10) shots.push_back(frame);
  return shots;
}

// Into play: Start Game, then a key once the level's message has waited its half second.
const std::vector<SessionKey> INTO_PLAY = {
    {20, "A", true}, {22, "A", false}, {120, "B", true}, {122, "B", false}};
constexpr int FIRST_FRAME_OF_PLAY = 124;

class CoreTest : public ::testing::Test {
 protected:
  TestFrontend frontend;
};

TEST_F(CoreTest, TellsTheFrontendWhatItIs) {
  retro_system_info system{};
  retro_get_system_info(&system);
  EXPECT_STREQ(system.library_name, "Brakkel");
  EXPECT_STREQ(system.valid_extensions, "raw|pal|fnt|brakkel");
  EXPECT_TRUE(system.need_fullpath);
  EXPECT_TRUE(frontend.NoGameSupported()) << "it plays without content";
  EXPECT_EQ(retro_api_version(), unsigned{RETRO_API_VERSION});

  ASSERT_TRUE(frontend.Load());
  EXPECT_EQ(frontend.PixelFormat(), RETRO_PIXEL_FORMAT_XRGB8888);
  retro_system_av_info av{};
  retro_get_system_av_info(&av);
  EXPECT_EQ(av.geometry.base_width, 320u);
  EXPECT_EQ(av.geometry.base_height, 240u);
  // The largest picture: the BIOS's 80 x 25 text screen at the start and the end (see the
  // quit test); a frontend sizes its buffers by these.
  EXPECT_EQ(av.geometry.max_width, 640u);
  EXPECT_EQ(av.geometry.max_height, 400u);
  EXPECT_FLOAT_EQ(av.geometry.aspect_ratio, 4.0f / 3.0f);
  // Mode 4 draws 527 lines of 800 dots at 25.175 MHz.
  EXPECT_NEAR(av.timing.fps, 25'175'000.0 / (800.0 * 527.0), 1e-9);
  EXPECT_EQ(av.timing.sample_rate, 48'000.0) << "silence, that the frontend paces by";
  EXPECT_TRUE(frontend.HasKeyboardCallback());
  EXPECT_TRUE(frontend.DescriptorsTerminated()) << "the list ends in a null description";
  ASSERT_EQ(frontend.Descriptors().size(), 9u);
  std::set<unsigned> ids;
  for (const retro_input_descriptor& d : frontend.Descriptors()) {
    EXPECT_EQ(d.port, 0u) << "player one";
    EXPECT_EQ(d.device, unsigned{RETRO_DEVICE_JOYPAD});
    EXPECT_EQ(d.index, 0u);
    EXPECT_NE(std::string(d.description), "");
    EXPECT_TRUE(ids.insert(d.id).second) << "button " << d.id << " described twice";
  }
  const std::set<unsigned> padButtons = {
      RETRO_DEVICE_ID_JOYPAD_UP,    RETRO_DEVICE_ID_JOYPAD_DOWN, RETRO_DEVICE_ID_JOYPAD_LEFT,
      RETRO_DEVICE_ID_JOYPAD_RIGHT, RETRO_DEVICE_ID_JOYPAD_A,    RETRO_DEVICE_ID_JOYPAD_B,
      RETRO_DEVICE_ID_JOYPAD_START, RETRO_DEVICE_ID_JOYPAD_L,    RETRO_DEVICE_ID_JOYPAD_R};
  EXPECT_EQ(ids, padButtons) << "the buttons the game's keys are on";
}

// One retro_run is one frame: the logical clock moves from one frame's start to the next.
TEST_F(CoreTest, EachRunIsOneFrameOfTheLogicalClock) {
  ASSERT_TRUE(frontend.Load());
  frontend.Run(200);  // the title menu, in the game's mode
  const DisplayTiming timing = vga.Timing();
  const auto frameOf = [&](int64_t time) { return timing.LineAt(time) / timing.linesPerFrame; };
  for (int i = 0; i < 5; ++i) {
    const int64_t before = LogicalNow();
    frontend.Run();
    EXPECT_EQ(frameOf(LogicalNow()), frameOf(before) + 1) << "in the menu, run " << i;
  }
  RunSession(frontend, INTO_PLAY, FIRST_FRAME_OF_PLAY, {});
  for (int i = 0; i < 5; ++i) {
    const int64_t before = LogicalNow();
    frontend.Run();
    EXPECT_EQ(frameOf(LogicalNow()), frameOf(before) + 1) << "in play, run " << i;
  }
  EXPECT_EQ(frontend.FramesShown(), 205 + FIRST_FRAME_OF_PLAY + 5) << "a picture every run";
  // And the pad as it is at that frame: a poll every run, each followed by reads of the pad,
  // and no read before a run's poll.
  EXPECT_EQ(frontend.Polls(), 205 + FIRST_FRAME_OF_PLAY + 5);
  EXPECT_EQ(frontend.PollsFollowedByReads(), frontend.Polls());
  EXPECT_EQ(frontend.ReadsWithoutPoll(), 0);
}

TEST_F(CoreTest, TheTitleAfter300FramesIsTheHeadlessShotOfThatMoment) {
  ASSERT_TRUE(frontend.Load());
  const SessionRecord session = RunSession(frontend, {}, 300, {1, 100, 300});
  EXPECT_EQ(session.pictures.at(300).width, 320u);
  ExpectSameAsHeadless(session);
}

// Menus, the level's message and play, with the RetroPad and the keyboard callback: every
// tenth frame is the headless host's shot of the same keys at the same logical times.
TEST_F(CoreTest, PadAndKeyboardPlayAsTheHeadlessHostWithTheSameKeys) {
  ASSERT_TRUE(frontend.Load());
  const std::vector<SessionKey> keys = {
      {10, "Down", true},        {11, "Down", false},         // Setup highlighted
      {14, "key:Up", true},      {15, "key:Up", false},       // back on Start Game
      {20, "A", true},           {22, "A", false},            // Start Game
      {120, "B", true},          {122, "B", false},           // the message ends
      {140, "Right", true},      {180, "Right", false},       // the ring turns
      {190, "key:Left", true},   {215, "key:Left", false},
      {220, "L", true},          {221, "L", false},           // darker
      {230, "R", true},          {232, "R", false},           // brighter
      {240, "Start", true},      {242, "Start", false},       // the title menu
      {260, "A", true},          {261, "A", false},           // Continue Game
      {280, "key:Right", true},  {300, "key:Right", false},
  };
  const SessionRecord session = RunSession(frontend, keys, 320, EveryTenth(320));
  ExpectSameAsHeadless(session);
}

TEST_F(CoreTest, EveryPadButtonGivesItsKey) {
  ASSERT_TRUE(frontend.Load());
  frontend.Run(100);
  const struct {
    const char* button;
    const char* key;
  } mapping[] = {{"Up", "Up"},   {"Down", "Down"},   {"Left", "Left"}, {"Right", "Right"},
                 {"A", "Enter"}, {"B", "Space"},     {"Start", "Esc"}, {"L", "F11"},
                 {"R", "F12"}};
  for (const auto& m : mapping) {
    SCOPED_TRACE(m.button);
    const KeyId id = FindKeyByName(m.key)->id;
    frontend.Hold(PadButtonNamed(m.button), true);
    frontend.Run();
    EXPECT_TRUE(machine.keyboard.held[id]) << "the machine holds " << m.key;
    frontend.Hold(PadButtonNamed(m.button), false);
    frontend.Run();
    EXPECT_FALSE(machine.keyboard.held[id]);
  }
}

// Every key of the machine's keyboard comes from some frontend key; the keyboard's own repeats
// (a key reported down again and again) are not the machine's, which makes its own.
TEST_F(CoreTest, TheKeyboardCallbackGivesEveryKeyTheGameKnows) {
  ASSERT_TRUE(frontend.Load());
  frontend.Run(100);
  for (size_t id = 0; id < KEY_ID_COUNT; ++id) {
    if (FindKeyById(static_cast<KeyId>(id)) == nullptr) continue;
    unsigned found = 0;
    for (unsigned code = 1; code < RETROK_LAST && found == 0; ++code) {
      if (KeyIdForRetroKey(code) == id) found = code;
    }
    ASSERT_NE(found, 0u) << FindKeyById(static_cast<KeyId>(id))->name << " has no frontend key";
    frontend.Key(found, true);
    frontend.Run();
    EXPECT_TRUE(machine.keyboard.held[id]) << FindKeyById(static_cast<KeyId>(id))->name;
    frontend.Key(found, false);
    frontend.Run();
    EXPECT_FALSE(machine.keyboard.held[id]) << FindKeyById(static_cast<KeyId>(id))->name;
  }
}

TEST_F(CoreTest, HeldKeysRepeatByTheMachineNotByTheFrontend) {
  ASSERT_TRUE(frontend.Load());
  frontend.Run(100);
  frontend.Key(RETROK_DOWN, true);
  for (int i = 0; i < 60; ++i) {
    frontend.Key(RETROK_DOWN, true);  // the desktop's repeat
    frontend.Run();
  }
  // About a second held: the first repeat after 500 ms, then 10.9 a second.
  EXPECT_GE(machine.keyboard.repeatsMade, 5);
  EXPECT_LE(machine.keyboard.repeatsMade, 6);
  frontend.Key(RETROK_DOWN, false);
  frontend.Run();
  EXPECT_FALSE(machine.keyboard.repeating);
}

// Quit: the credit line reaches the frontend's log and the frontend is asked to shut down;
// later runs keep showing the last picture.
TEST_F(CoreTest, QuitAsksTheFrontendToShutDownWithTheCreditLineInItsLog) {
  ASSERT_TRUE(frontend.Load());
  frontend.Run(50);
  for (int i = 0; i < 4; ++i) frontend.Tap(RETRO_DEVICE_ID_JOYPAD_DOWN);
  frontend.Tap(RETRO_DEVICE_ID_JOYPAD_A);
  frontend.Run(3);
  EXPECT_TRUE(frontend.ShutdownAsked());
  bool credited = false;
  for (const std::string& line : frontend.LogLines()) credited = credited || line == CREDIT_LINE;
  EXPECT_TRUE(credited) << "the log has " << frontend.LogLines().size() << " lines";
  const RgbPicture last = frontend.Frame();
  EXPECT_EQ(last.width, 640u) << "the text screen";
  retro_system_av_info av{};
  retro_get_system_av_info(&av);
  EXPECT_LE(last.width, av.geometry.max_width) << "within the largest picture the core gave";
  EXPECT_LE(last.height, av.geometry.max_height);
  const int shown = frontend.FramesShown();
  frontend.Run(2);
  EXPECT_EQ(frontend.FramesShown(), shown + 2);
  EXPECT_EQ(PictureDifference(last, frontend.Frame()), "");
  std::vector<uint8_t> state(retro_serialize_size());
  EXPECT_FALSE(retro_serialize(state.data(), state.size())) << "nothing to save once it ended";
}

// Reset starts the game afresh; so do an unload and a load in the same process.
TEST_F(CoreTest, ResetAndLoadingAgainStartAfresh) {
  ASSERT_TRUE(frontend.Load());
  frontend.Run(300);
  const RgbPicture title = frontend.Frame();
  const std::vector<SessionKey> keys = INTO_PLAY;
  RunSession(frontend, keys, 200, {});
  ASSERT_NE(PictureDifference(title, frontend.Frame()), "") << "in play";

  frontend.Reset();
  frontend.Run(300);
  EXPECT_EQ(PictureDifference(title, frontend.Frame()), "") << "after the reset";
  EXPECT_EQ(GameState.levelNumber, 0);

  RunSession(frontend, keys, 200, {});
  frontend.Unload();
  ASSERT_TRUE(frontend.Load());
  frontend.Run(300);
  EXPECT_EQ(PictureDifference(title, frontend.Frame()), "") << "loaded again";
}

class ContentTest : public CoreTest {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "brakkel-core-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    before = fs::current_path();
  }
  void TearDown() override {
    frontend.Unload();
    fs::current_path(before);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  fs::path folder;
  fs::path before;
};

TEST_F(ContentTest, WithoutContentTheCoreWritesNothing) {
  fs::current_path(folder);
  ASSERT_TRUE(frontend.Load());
  frontend.Run(300);
  frontend.Unload();
  EXPECT_TRUE(fs::is_empty(folder));
}

// Given one of the game's files, the core reads that file's folder, as --data does: a folder
// whose title palette is the play palette shows the title as the headless host does there.
TEST_F(ContentTest, GivenContentTheCorePlaysTheFilesOfItsFolder) {
  BrakkelRunFolder run;
  fs::copy_file(run.data() / "pal.pal", run.data() / "intro.pal",
                fs::copy_options::overwrite_existing);
  ASSERT_TRUE(frontend.Load((run.data() / "fundo.raw").c_str()));
  const SessionRecord session = RunSession(frontend, {}, 300, {300});
  frontend.Unload();

  run.Write("session.txt", session.script);
  ASSERT_EQ(run.Run("--headless --script session.txt --data data"), 0) << run.err();
  RgbPicture shot;
  std::string error;
  ASSERT_TRUE(RgbPicture::FromPng((run.folder() / "frame300.png").string(), shot, error)) << error;
  EXPECT_EQ(PictureDifference(shot, session.pictures.at(300)), "");

  ASSERT_TRUE(frontend.Load());
  frontend.Run(300);
  EXPECT_NE(PictureDifference(frontend.Frame(), session.pictures.at(300)), "")
      << "the folder's palette, not the built-in one";
}

TEST_F(ContentTest, AContentFolderThatCannotBeOpenedIsRefusedInTheLog) {
  const fs::path missing = folder / "gone" / "fundo.raw";
  EXPECT_FALSE(frontend.Load(missing.c_str()));
  ASSERT_FALSE(frontend.LogLines().empty());
  EXPECT_NE(frontend.LogLines().back().find("cannot open the game's folder"), std::string::npos)
      << frontend.LogLines().back();
}

// ----- Saved states -----

// Keys held across the save and changed after it: the ring turns, the ball flies.
const std::vector<SessionKey> PLAY_KEYS = {
    {3, "Right", true}, {20, "Right", false}, {25, "Left", true}, {40, "Left", false}};

TEST_F(CoreTest, EveryFrameOfPlayCanBeSaved) {
  ASSERT_TRUE(frontend.Load());
  RunSession(frontend, INTO_PLAY, FIRST_FRAME_OF_PLAY - 1, {});
  // Until the ball, left alone, is lost.
  for (int i = 0; i < 120; ++i) {
    frontend.Run();
    ASSERT_TRUE(FrameLoopAwaitsRetrace()) << "frame " << i << " of play";
    const std::vector<uint8_t> state = frontend.Save();
    ASSERT_FALSE(state.empty()) << "frame " << i << " of play";
    EXPECT_EQ(state.size(), retro_serialize_size());
  }
}

// A state saved in play and loaded goes on with the same frames, picture and state, as the run
// that was never saved; so does one loaded into a core unloaded and loaded again.
TEST_F(CoreTest, AStateSavedInPlayContinuesAsTheRunThatWasNeverSaved) {
  ASSERT_TRUE(frontend.Load());
  RunSession(frontend, INTO_PLAY, FIRST_FRAME_OF_PLAY + 30, {});
  frontend.Hold(RETRO_DEVICE_ID_JOYPAD_RIGHT, true);
  frontend.Run(2);
  const std::vector<uint8_t> saved = frontend.Save();
  ASSERT_FALSE(saved.empty());
  const Continuation original = Continue(frontend, 120, PLAY_KEYS);

  frontend.Hold(RETRO_DEVICE_ID_JOYPAD_RIGHT, true);
  ASSERT_TRUE(frontend.Restore(saved));
  EXPECT_TRUE(frontend.Save() == saved) << "saved again before a frame: the same state";
  ExpectSameContinuation(original, Continue(frontend, 120, PLAY_KEYS));

  frontend.Unload();
  ASSERT_TRUE(frontend.Load());
  frontend.Run(10);
  frontend.Hold(RETRO_DEVICE_ID_JOYPAD_RIGHT, true);
  ASSERT_TRUE(frontend.Restore(saved));
  ExpectSameContinuation(original, Continue(frontend, 120, PLAY_KEYS));
}

// Away from play (the title menu, the setup menu, the level's message) a state holds the frames
// since play was left, or since the start, and loads as exactly.
TEST_F(CoreTest, AStateSavedInAMenuOrAMessageContinuesAsTheRunThatWasNeverSaved) {
  struct Case {
    const char* where;
    std::vector<SessionKey> keys;
    int frames;
  };
  const Case cases[] = {
      {"the title menu at the start", {{30, "Down", true}, {31, "Down", false}}, 60},
      {"the setup menu", {{30, "Down", true}, {31, "Down", false}, {40, "A", true},
                          {41, "A", false}}, 80},
      {"the level's message", {{20, "A", true}, {22, "A", false}}, 60},
      {"the title menu from play", {INTO_PLAY[0], INTO_PLAY[1], INTO_PLAY[2], INTO_PLAY[3],
                                    {FIRST_FRAME_OF_PLAY + 20, "Start", true},
                                    {FIRST_FRAME_OF_PLAY + 22, "Start", false},
                                    {FIRST_FRAME_OF_PLAY + 40, "Down", true},
                                    {FIRST_FRAME_OF_PLAY + 41, "Down", false}},
       FIRST_FRAME_OF_PLAY + 60},
  };
  // After the load: up again, and the menu's choice; in the message, the key that ends it.
  const std::vector<SessionKey> after = {
      {20, "Up", true}, {21, "Up", false}, {60, "A", true}, {62, "A", false}};
  ASSERT_TRUE(frontend.Load());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    frontend.Reset();
    RunSession(frontend, c.keys, c.frames, {});
    ASSERT_FALSE(FrameLoopAwaitsRetrace());
    const std::vector<uint8_t> saved = frontend.Save();
    ASSERT_FALSE(saved.empty());
    const Continuation original = Continue(frontend, 150, after);
    ASSERT_TRUE(frontend.Restore(saved));
    EXPECT_TRUE(frontend.Save() == saved);
    ExpectSameContinuation(original, Continue(frontend, 150, after));
  }
}

// RetroArch's rewind: a state after every frame, then back one frame at a time.
TEST_F(CoreTest, RewindGoesBackThroughTheSameFrames) {
  ASSERT_TRUE(frontend.Load());
  RunSession(frontend, INTO_PLAY, FIRST_FRAME_OF_PLAY + 10, {});
  const Continuation forward = Continue(frontend, 60, PLAY_KEYS);
  for (size_t k = forward.states.size() - 1; k-- > 0;) {
    ASSERT_TRUE(frontend.Restore(forward.states[k])) << "state " << k;
    frontend.Hold(RETRO_DEVICE_ID_JOYPAD_LEFT, false);
    frontend.Hold(RETRO_DEVICE_ID_JOYPAD_RIGHT, false);
    for (const SessionKey& key : PLAY_KEYS) {
      // The keys as they were held after frame k + 1.
      if (key.frame <= static_cast<int>(k) + 2) frontend.Hold(PadButtonNamed(key.button), key.down);
    }
    frontend.Run();
    EXPECT_EQ(PictureDifference(forward.pictures[k + 1], frontend.Frame()), "") << "frame " << k + 2;
  }
}

// Silence through the batch callback, at the rate the frontend is told: 1007 frames of mode 4
// last exactly 16.864 s, and give that many samples at 48 kHz, whether the frames are shown or
// run unseen (run-ahead), in the menu, in play, and once the program has ended; none when the
// frontend has audio hard disabled.
TEST_F(CoreTest, EveryFrameGivesItsShareOfSilenceAtTheRateTheFrontendIsTold) {
  ASSERT_TRUE(frontend.Load());
  retro_system_av_info av{};
  retro_get_system_av_info(&av);
  const auto expectedAfter = [&](int frames) {
    return static_cast<int64_t>(std::floor(frames * av.timing.sample_rate / av.timing.fps + 1e-6));
  };
  frontend.Run(400);
  frontend.ShowFrames(false);
  frontend.Run(100);
  frontend.ShowFrames(true);
  RunSession(frontend, INTO_PLAY, FIRST_FRAME_OF_PLAY, {});
  const int played = 500 + FIRST_FRAME_OF_PLAY;
  frontend.Run(1007 - played);
  EXPECT_EQ(frontend.AudioFrames(), 809'472) << "16.864 s at 48 kHz";
  EXPECT_EQ(frontend.AudioFrames(), expectedAfter(1007));
  EXPECT_EQ(frontend.AudioBatches(), 1007) << "one batch a frame";
  EXPECT_EQ(frontend.LoudSamples(), 0);
  EXPECT_EQ(frontend.SingleSamples(), 0) << "all through the batch callback";

  // Audio hard disabled: the frames still count, no samples are handed over.
  frontend.HardDisableAudio(true);
  frontend.Run(10);
  frontend.HardDisableAudio(false);
  EXPECT_EQ(frontend.AudioBatches(), 1007);
  frontend.Run(1);
  EXPECT_EQ(frontend.AudioFrames(), 809'472 + (expectedAfter(1018) - expectedAfter(1017)));

  // Quit: the text screen at the end goes on giving silence, so the frontend keeps its pace.
  frontend.Tap(RETRO_DEVICE_ID_JOYPAD_START);
  for (int i = 0; i < 4; ++i) frontend.Tap(RETRO_DEVICE_ID_JOYPAD_DOWN);
  frontend.Tap(RETRO_DEVICE_ID_JOYPAD_A);
  frontend.Run(3);
  ASSERT_TRUE(frontend.ShutdownAsked()) << "Quit, in the title menu from play";
  const int64_t atEnd = frontend.AudioFrames();
  frontend.Run(60);
  EXPECT_GE(frontend.AudioFrames() - atEnd, 60 * 803);
}

// RetroArch's run-ahead: every frame is run, saved, run again unseen and loaded back; the
// frames shown are those of a plain run, and the unseen ones are not handed over.
TEST_F(CoreTest, RunAheadShowsTheFramesOfAPlainRun) {
  ASSERT_TRUE(frontend.Load());
  const std::vector<SessionKey> keys = {
      {20, "A", true}, {22, "A", false}, {120, "B", true}, {122, "B", false},
      {150, "Right", true}, {170, "Right", false}};
  const SessionRecord plain = RunSession(frontend, keys, 200, EveryTenth(200));
  frontend.Reset();
  size_t next = 0;
  for (int frame = 1; frame <= 200; ++frame) {
    for (; next < keys.size() && keys[next].frame == frame; ++next) {
      frontend.Hold(PadButtonNamed(keys[next].button), keys[next].down);
    }
    frontend.Run();
    const std::vector<uint8_t> state = frontend.Save();
    ASSERT_FALSE(state.empty()) << "frame " << frame;
    const RgbPicture shown = frontend.Frame();
    const int handedOver = frontend.FramesShown();
    frontend.ShowFrames(false);
    frontend.Run();  // ahead, unseen
    frontend.ShowFrames(true);
    EXPECT_EQ(frontend.FramesShown(), handedOver) << "frame " << frame << " ahead";
    ASSERT_TRUE(frontend.Restore(state)) << "frame " << frame;
    if (plain.pictures.count(frame) != 0) {
      EXPECT_EQ(PictureDifference(plain.pictures.at(frame), shown), "") << "frame " << frame;
    }
  }
}

// Bytes that are not a state of this core are refused with the reason in the log, and the game
// goes on untouched.
TEST_F(CoreTest, ADamagedOrForeignStateIsRefusedAndTheGameGoesOn) {
  ASSERT_TRUE(frontend.Load());
  RunSession(frontend, INTO_PLAY, FIRST_FRAME_OF_PLAY + 10, {});
  const std::vector<uint8_t> good = frontend.Save();
  ASSERT_FALSE(good.empty());
  std::vector<uint8_t> flipped = good;
  flipped[good.size() / 2] ^= 0x40;
  std::vector<uint8_t> otherVersion = good;
  otherVersion[8] ^= 1;  // the format number
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* logged;
  } cases[] = {
      {"a byte changed", flipped, "checksum"},
      {"cut short", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2), "cut short"},
      {"zeros", std::vector<uint8_t>(good.size(), 0), "not a state"},
      {"another format", otherVersion, "another version"},
  };
  const std::vector<uint8_t> now = frontend.Save();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(frontend.Restore(c.bytes));
    ASSERT_FALSE(frontend.LogLines().empty());
    EXPECT_NE(frontend.LogLines().back().find(c.logged), std::string::npos)
        << frontend.LogLines().back();
    EXPECT_TRUE(frontend.Save() == now) << "the game untouched";
  }
}

}  // namespace
