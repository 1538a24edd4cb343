/*
 * Runs the game's program under a host that plays it: a frame's retrace marks a frame as due, and
 * the next keyboard poll steers that frame by the current plan, while the other polls watch for
 * lost balls and tap through messages. The host ends the run by throwing ProgramExit, with 0 once
 * the next level is reached and 3 when it gives up. Key events reach the recorder through an
 * observer and the file's own pointer, so one play can be under way at a time. A finished script
 * is then played back without the steering.
 */
#include "tools/autoplay/level_player.h"

#include <cmath>
#include <fstream>

#include "assets/loader_state.h"
#include "game/frame_loop.h"
#include "game/game_state.h"
#include "game/pad_ring.h"
#include "game/program_entry.h"
#include "hosts/common/hosted_run.h"
#include "hosts/common/script.h"
#include "hosts/headless/headless_host.h"
#include "machine/host_keyboard.h"
#include "machine/logical_clock.h"
#include "machine/program_end.h"
#include "tools/autoplay/aim.h"

namespace {

constexpr int64_t NOON_HUNDREDTHS = 4320000;
// A message ends at a key pressed after its half-second mark: the first tap comes just after
// the mark, and another this often should that one come too soon.
constexpr int64_t MESSAGE_TAP_MS = 50;
constexpr int64_t PAST_THE_MARK_MS = 10;
// A level not cleared in this much play is given up as a game the player cannot finish.
constexpr int64_t LEVEL_LIMIT_MS = 30LL * 60 * 1000;
// A ball that has not come back to the ring in this many frames (two minutes) is held
// somewhere by blocks and walls: no turn of the ring can finish the level.
constexpr int64_t TRAPPED_FRAMES = 2 * 60 * 60;

// The observer is a plain function, so it finds the recorder here; this must be set before Record
// is installed. A failed write is remembered until the play is over.
ScriptRecorder* recording = nullptr;
bool recordingFailed = false;

void Record(int64_t ms, KeyId id, bool down) {
  if (!recording->KeyEvent(ms, id, down)) recordingFailed = true;
}

class AutoplayHost final : public RunHost {
 public:
  AutoplayHost(int level, uint32_t variation, bool foresight, const TrackTables& track)
      : level_(level), variation_(variation), foresight_(foresight), track_(track) {}

  void KeyboardPoll() override {
    const int64_t ms = LogicalMs();
    // The next level's start message: this level is cleared.
    if (GameState.levelNumber > level_) throw ProgramExit{0};
    // playStartMs_ is 0 until the first frame, so a start message that does not end runs into the
    // limit too.
    if (ms > LEVEL_LIMIT_MS + playStartMs_) Fail("the level took too long");
    // Exactly one poll after each frame's retrace steers. Clearing inMessage_ here makes the next
    // message work out its own tap time.
    if (frameRetrace_) {
      frameRetrace_ = false;
      inMessage_ = false;
      if (GameState.levelNumber == level_) Steer();
      return;
    }
    // With the plan emptied, the next Steer chooses anew without counting a stray, since there is
    // no foreseen ball to differ from.
    if (GameSettings.lives < lives_ && GameState.levelNumber == level_) {
      ++outcome.ballsLost;
      plan_ = Plan{};
      frameInPlan_ = 0;
    }
    lives_ = GameSettings.lives;
    if (loaderState.paletteDimmed != 0 || !inPlay_) {
      if (inPlay_ && GameState.levelNumber == 0) Fail("the game was lost");
      // First poll of a message: the arrows are let go, so neither stays held while it is up.
      if (!inMessage_) {
        inMessage_ = true;
        nextTapMs_ = FirstTapMs(ms);
        Release(left_);
        Release(right_);
      }
      if (ms >= nextTapMs_) {
        KeyboardPressKey(space_);
        KeyboardReleaseKey(space_);
        nextTapMs_ = ms + MESSAGE_TAP_MS;
      }
      return;
    }
    if (GameState.levelNumber == 0) Fail("the game was lost");
  }

  void Retrace() override {
    if (!FrameLoopAwaitsRetrace()) return;
    frameRetrace_ = true;
    if (GameState.levelNumber == level_ && !inPlay_) {
      inPlay_ = true;
      playStartMs_ = LogicalMs();
      lives_ = GameSettings.lives;
    }
  }

  bool TakesQuitSignals() const override { return false; }
  void PrintLine(const char* text) override { outcome.printed += std::string(text) + "\n"; }

  LevelPlay outcome;

 private:
  [[noreturn]] void Fail(const char* why) {
    outcome.why = why;
    throw ProgramExit{3};
  }

  // The wait's mark is the time of day it began at, to the nearest second.
  static int64_t FirstTapMs(int64_t ms) {
    // At 1400 ms the wait began at 43201.4 s, its mark is 43201, and the tap falls at 1500 + 10 =
    // 1510 ms. At 1700 ms the mark rounds up to 43202 and the tap falls at 2510 ms.
    const double began = NOON_HUNDREDTHS / 100.0 + static_cast<double>(ms) / 1000;
    const double mark = std::nearbyint(began);
    return static_cast<int64_t>((mark + 0.5 - NOON_HUNDREDTHS / 100.0) * 1000) +
           PAST_THE_MARK_MS;
  }

  void Release(KeyId key) {
    if (KeyboardKeyIsDown(key)) KeyboardReleaseKey(key);
  }

  void Steer() {
    // A hit sets the countdown to its full value and the next frame's pad step lowers it, so the
    // full value seen here means a touch in the frame just played.
    if (GameState.padHitCountdown == PAD_HIT_PAUSE) lastTouchFrame_ = program.play.traceFrame;
    if (program.play.traceFrame - lastTouchFrame_ > TRAPPED_FRAMES) {
      Fail("the ball was held away from the ring by blocks and walls");
    }
    const BallAt ball = BallNow();
    // Past the end of foreseen the plan has run its course, up to the meeting, and a new one is
    // due; a ball that differs before that is a stray. The comparison is exact, with no tolerance.
    const bool planned = frameInPlan_ < plan_.foreseen.size();
    if (planned && !(plan_.foreseen[frameInPlan_] == ball)) ++outcome.strays;
    if (!planned || !(plan_.foreseen[frameInPlan_] == ball)) {
      // The script holds what the player pressed, not what it tried.
      SetKeyEventObserver(nullptr);
      plan_ = ChoosePlan(track_, variation_, foresight_);
      SetKeyEventObserver(Record);
      frameInPlan_ = 0;
    }
    const int16_t delta = plan_.DeltaAt(static_cast<int>(frameInPlan_));
    ++frameInPlan_;
    // 0 stands for no key and so releases both. Releases come before the press, so the two arrows
    // are not held together, and a key already down is left alone, which gives one press for a
    // turn of many frames.
    const KeyId want = delta > 0 ? right_ : delta < 0 ? left_ : 0;
    if (want != left_) Release(left_);
    if (want != right_) Release(right_);
    if (want != 0 && !KeyboardKeyIsDown(want)) KeyboardPressKey(want);
  }

  const int level_;
  const uint32_t variation_;
  const bool foresight_;
  const TrackTables& track_;
  const KeyId space_ = FindKeyByName("Space")->id;
  const KeyId left_ = FindKeyByName("Left")->id;
  const KeyId right_ = FindKeyByName("Right")->id;
  bool frameRetrace_ = false;
  bool inPlay_ = false;
  bool inMessage_ = false;
  int64_t playStartMs_ = 0;
  int64_t nextTapMs_ = 0;
  int16_t lives_ = 0;
  Plan plan_;
  // Index in plan_.foreseen of the frame to be steered next.
  size_t frameInPlan_ = 0;
  int64_t lastTouchFrame_ = 0;
};

}  // namespace

LevelPlay PlayLevel(const PlayerChoices& choices, const TrackTables& track,
                    const std::string& scriptPath, std::string& error) {
  ScriptRecorder recorder;
  LevelPlay result;
  if (!recorder.Open(scriptPath, NOON_HUNDREDTHS, error)) {
    result.why = error;
    return result;
  }
  recording = &recorder;
  recordingFailed = false;
  SetKeyEventObserver(Record);
  SetStartLevel(static_cast<int16_t>(choices.level));
  AutoplayHost host(choices.level, choices.variation, choices.foresight, track);
  const int code = RunHosted(host, NOON_HUNDREDTHS, RunProgram);
  // The recorder is a local of this function, so the observer must be gone before it is.
  SetKeyEventObserver(nullptr);
  recording = nullptr;
  result = host.outcome;
  result.endMs = LogicalMs();
  result.frames = program.play.traceFrame;
  // Exit code 0 alone is not enough: the program may also end without passing the level.
  result.cleared = code == 0 && GameState.levelNumber > choices.level;
  if (!result.cleared) {
    if (result.why.empty()) result.why = "the game ended with exit code " + std::to_string(code);
    return result;
  }
  // A script that failed to write turns a cleared level into a failure, and the filled error tells
  // the caller not to try again.
  if (recordingFailed || !recorder.End(result.endMs) || !recorder.Close()) {
    error = recorder.Failure();
    result.cleared = false;
    result.why = error;
  }
  return result;
}

bool ReplaysToTheClear(const std::string& scriptPath, int level, std::string& error) {
  std::ifstream in(scriptPath);
  Script script;
  if (!in || !ParseScript(in, script, error)) {
    error = "the script " + scriptPath + " does not read: " + error;
    return false;
  }
  // The replay must start from the same level as the play, and it is judged by the same test.
  SetStartLevel(static_cast<int16_t>(level));
  const int code = RunHeadlessHost(script, RunProgram);
  if (code == 0 && GameState.levelNumber > level) return true;
  error = "played headless, the script " + scriptPath + " ends with exit code " +
          std::to_string(code) + " at level " + std::to_string(GameState.levelNumber);
  return false;
}
