// Frames tried ahead with the game's own frame: what a try foresees is what the game then
// plays with the same keys, a lost ball ends a try, and the game after a try goes on as if
// none had been played.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "assets/loader_state.h"
#include "game/frame_loop.h"
#include "game/program.h"
#include "game/program_entry.h"
#include "hosts/common/hosted_run.h"
#include "levels/level_data.h"
#include "machine/dos_files.h"
#include "machine/host_keyboard.h"
#include "machine/logical_clock.h"
#include "machine/machine.h"
#include "machine/program_end.h"
#include "tools/autoplay/lookahead.h"

namespace {

struct BallNow {
  float x, y, dx, dy;
  int16_t lives;
  int16_t ringAt;  // the first segment's place on the track
  bool operator==(const BallNow&) const = default;
};

BallNow Now() {
  return {GameState.ballX, GameState.ballY, GameState.ballDX, GameState.ballDY,
          GameSettings.lives,
          PadRing[1].trackPos};
}

// Turns one way, stands, turns the other: the ring in every motion it has.
int PadKey(int frame) { return (frame / 17) % 3 - 1; }

constexpr int TRY_FROM = 30;
constexpr int TRY_FRAMES = 120;

// Plays level 1 from its start message, tapping Space through the messages; at play frame
// TRY_FROM it tries TRY_FRAMES frames ahead (when `tries`), then plays them with the same keys.
class TryingHost final : public RunHost {
 public:
  explicit TryingHost(bool tries) : tries_(tries) {}

  void KeyboardPoll() override {
    if (frameDue_ && loaderState.paletteDimmed == 0 && GameState.levelNumber == 1) {
      frameDue_ = false;
      OnFrame();
      return;
    }
    if (LogicalMs() >= nextTapMs_) {
      KeyboardPressKey(space_);
      KeyboardReleaseKey(space_);
      nextTapMs_ = LogicalMs() + 50;
    }
  }
  void Retrace() override {
    if (FrameLoopAwaitsRetrace()) frameDue_ = true;
  }
  bool TakesQuitSignals() const override { return false; }
  void PrintLine(const char*) override {}

  std::vector<BallNow> foreseen, played;
  TryEnd tryEnd = TryEnd::stopped;
  TryEnd shortTryEnd = TryEnd::message;
  TryEnd lostTryEnd = TryEnd::stopped;
  int16_t livesAfterLostTry = 0;
  int16_t dimmedAfterLostTry = -1;

 private:
  void OnFrame() {
    if (frame_ > TRY_FROM) played.push_back(Now());
    if (frame_ == TRY_FROM + TRY_FRAMES) throw ProgramExit{0};
    if (frame_ == TRY_FROM && tries_) {
      SetKeyEventObserver(nullptr);
      tryEnd = TryFrames([](int k) { return PadKey(k); },
                         [this](int k) {
                           foreseen.push_back(Now());
                           return k + 1 < TRY_FRAMES;
                         });
      shortTryEnd = TryFrames([](int k) { return PadKey(k); }, [](int k) { return k < 9; });
      // The ring held still: the ball is lost sooner or later.
      lostTryEnd = TryFrames([](int) { return 0; }, [](int k) { return k < 100000; });
      livesAfterLostTry = GameSettings.lives;
      dimmedAfterLostTry = loaderState.paletteDimmed;
    }
    if (frame_ >= TRY_FROM) Hold(PadKey(frame_ - TRY_FROM));
    ++frame_;
  }
  void Hold(int key) {
    for (const auto& [id, down] : {std::pair{left_, key < 0}, std::pair{right_, key > 0}}) {
      if (down != KeyboardKeyIsDown(id)) (down ? KeyboardPressKey : KeyboardReleaseKey)(id);
    }
  }

  const bool tries_;
  const KeyId space_ = FindKeyByName("Space")->id;
  const KeyId left_ = FindKeyByName("Left")->id;
  const KeyId right_ = FindKeyByName("Right")->id;
  bool frameDue_ = false;
  int frame_ = 0;
  int64_t nextTapMs_ = 0;
};


void PlayLevelOne(TryingHost& host, int& code, int64_t& endMs, PlayRecord& end) {
  SetStartLevel(1);
  code = RunHosted(host, NOON_HUNDREDTHS, RunProgram);
  endMs = LogicalMs();
  end = program.play;
}

TEST(Lookahead, ForeseesTheGameItsKeysPlayAndLeavesNoTrace) {
  std::string error;
  ASSERT_TRUE(DosUseFolder(BRAKKEL_GAME_DIR, error, true)) << error;
  PlayBuiltInLevels();
  TryingHost trying(true), plain(false);
  int code = 0, plainCode = 0;
  int64_t endMs = 0, plainEndMs = 0;
  PlayRecord end, plainEnd;
  PlayLevelOne(trying, code, endMs, end);
  PlayLevelOne(plain, plainCode, plainEndMs, plainEnd);
  ASSERT_EQ(code, 0);
  ASSERT_EQ(plainCode, 0);

  EXPECT_EQ(trying.shortTryEnd, TryEnd::stopped);
  // The keys lose the ball: the try ends at the frame the game shows its message after.
  ASSERT_EQ(trying.tryEnd, TryEnd::message);
  const size_t seen = trying.foreseen.size();
  ASSERT_GT(seen, 10u);
  ASSERT_GT(trying.played.size(), seen);
  for (size_t k = 0; k < seen; ++k) {
    ASSERT_EQ(trying.foreseen[k], trying.played[k]) << "frame " << k << " of the try";
  }
  EXPECT_EQ(trying.played[seen].lives, trying.played[seen - 1].lives - 1);
  EXPECT_EQ(trying.lostTryEnd, TryEnd::message);
  EXPECT_EQ(trying.livesAfterLostTry, trying.played.front().lives);
  EXPECT_EQ(trying.dimmedAfterLostTry, 0);

  // The game with the tries is the game without them.
  EXPECT_EQ(trying.played, plain.played);
  EXPECT_EQ(endMs, plainEndMs);
  EXPECT_EQ(end.traceFrame, plainEnd.traceFrame);
  EXPECT_EQ(end.randomState, plainEnd.randomState);
}

}  // namespace
