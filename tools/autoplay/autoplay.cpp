// autoplay: plays one level of the game in-process, turning the pad ring to meet the ball, and
// writes the keys it pressed as a headless script. The script, played by brakkel --headless,
// gives the same game, frame by frame.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "assets/loader_state.h"
#include "game/frame_loop.h"
#include "game/game_state.h"
#include "game/program_entry.h"
#include "hosts/common/hosted_run.h"
#include "hosts/common/script.h"
#include "hosts/headless/headless_host.h"
#include "levels/level_data.h"
#include "levels/level_set.h"
#include "machine/dos_files.h"
#include "machine/host_keyboard.h"
#include "machine/logical_clock.h"
#include "machine/program_end.h"
#include "tools/autoplay/aim.h"
#include "tools/autoplay/play_model.h"

namespace {

constexpr int64_t NOON_HUNDREDTHS = 4320000;
// A message ends at a key pressed after its half-second mark: the first tap comes just after
// the mark, and another this often should that one come too soon.
constexpr int64_t MESSAGE_TAP_MS = 50;
constexpr int64_t PAST_THE_MARK_MS = 10;
// A level not cleared in this much play is given up as a game the player cannot finish.
constexpr int64_t LEVEL_LIMIT_MS = 30LL * 60 * 1000;

ScriptRecorder* recording = nullptr;
bool recordingFailed = false;

void Record(int64_t ms, KeyId id, bool down) {
  if (!recording->KeyEvent(ms, id, down)) recordingFailed = true;
}

struct Outcome {
  std::string why;  // when not cleared
  int64_t frames = 0;   // frames of play
  int ballsLost = 0;
  int strays = 0;       // frames where the game went otherwise than the model foresaw
  std::string printed;  // what the program printed (the credit line at the end)
};

class AutoplayHost final : public RunHost {
 public:
  AutoplayHost(int level, uint32_t variation, bool foresight, const TrackTables& track)
      : level_(level), variation_(variation), foresight_(foresight), track_(track) {}

  void KeyboardPoll() override {
    const int64_t ms = LogicalMs();
    // The next level's start message: this level is cleared.
    if (GameState.levelNumber > level_) throw ProgramExit{0};
    if (ms > LEVEL_LIMIT_MS + playStartMs_) Fail("the level took too long");
    if (frameRetrace_) {
      frameRetrace_ = false;
      inMessage_ = false;
      if (GameState.levelNumber == level_) Steer();
      return;
    }
    if (GameSettings.lives < lives_ && GameState.levelNumber == level_) {
      ++outcome.ballsLost;
      plan_ = Plan{};
      frameInPlan_ = 0;
    }
    lives_ = GameSettings.lives;
    if (loaderState.paletteDimmed != 0 || !inPlay_) {
      if (inPlay_ && GameState.levelNumber == 0) Fail("the game was lost");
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

  Outcome outcome;

 private:
  [[noreturn]] void Fail(const char* why) {
    outcome.why = why;
    throw ProgramExit{3};
  }

  // The wait's mark is the time of day it began at, to the nearest second.
  static int64_t FirstTapMs(int64_t ms) {
    const double began = NOON_HUNDREDTHS / 100.0 + static_cast<double>(ms) / 1000;
    const double mark = std::nearbyint(began);
    return static_cast<int64_t>((mark + 0.5 - NOON_HUNDREDTHS / 100.0) * 1000) +
           PAST_THE_MARK_MS;
  }

  void Release(KeyId key) {
    if (KeyboardKeyIsDown(key)) KeyboardReleaseKey(key);
  }

  void Steer() {
    ++outcome.frames;
    PlayModel now = PlayModel::FromGame(track_);
    now.knowsRandom = foresight_;
    const BallAt ball{now.ballX, now.ballY, now.ballDX, now.ballDY};
    const bool planned = frameInPlan_ < plan_.foreseen.size();
    if (planned && !(plan_.foreseen[frameInPlan_] == ball)) ++outcome.strays;
    if (!planned || !(plan_.foreseen[frameInPlan_] == ball)) {
      plan_ = ChoosePlan(now, variation_);
      frameInPlan_ = 0;
    }
    const int16_t delta = plan_.DeltaAt(static_cast<int>(frameInPlan_));
    ++frameInPlan_;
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
  size_t frameInPlan_ = 0;
};

void Usage() {
  std::fprintf(stderr,
               "usage: autoplay --data DIR [--levels FILE] --level N --out SCRIPT [--tries K]\n"
               "                [--no-foresight]\n"
               "Plays level N of the set (or of the built-in levels) from its start message\n"
               "until the next level's, and writes the keys it pressed to SCRIPT. A lost game\n"
               "is played again with another aim, up to K times (20). --no-foresight plays\n"
               "without reading the game's random state, as a person would.\n");
}

// Plays the script written headless, as brakkel --headless would: the level must be cleared
// there too, or the script is not the game that was played.
bool ReplaysToTheClear(const std::string& path, int level) {
  std::ifstream in(path);
  Script script;
  std::string error;
  if (!ParseScript(in, script, error)) {
    std::fprintf(stderr, "autoplay: the script written, %s, does not read back: %s\n",
                 path.c_str(), error.c_str());
    return false;
  }
  SetStartLevel(static_cast<int16_t>(level));
  const int code = RunHeadlessHost(script, RunProgram);
  if (code == 0 && GameState.levelNumber > level) return true;
  std::fprintf(stderr,
               "autoplay: played headless, the script %s ends with exit code %d at level %d\n",
               path.c_str(), code, GameState.levelNumber);
  return false;
}

bool ReadSet(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) {
    std::fprintf(stderr, "autoplay: cannot read the level set %s\n", path.c_str());
    return false;
  }
  LevelSet set;
  LevelSetProblem problem;
  if (!ParseLevelSet(text.str(), set, problem)) {
    std::fprintf(stderr, "autoplay: %s:%lld: %s\n", path.c_str(),
                 static_cast<long long>(problem.line), problem.message.c_str());
    return false;
  }
  PlayLevelSet(set);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string data, out, levels;
  int level = 0, tries = 20;
  bool foresight = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--no-foresight") {
      foresight = false;
      continue;
    }
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (value == nullptr) {
      Usage();
      return 2;
    }
    if (arg == "--data") data = value;
    else if (arg == "--out") out = value;
    else if (arg == "--levels") levels = value;
    else if (arg == "--level") level = std::atoi(value);
    else if (arg == "--tries") tries = std::atoi(value);
    else {
      Usage();
      return 2;
    }
    ++i;
  }
  if (data.empty() || out.empty() || level < 1 || tries < 1) {
    Usage();
    return 2;
  }
  std::string error;
  if (!DosUseFolder(data.c_str(), error, true)) {
    std::fprintf(stderr, "autoplay: cannot read the game's files in %s: %s\n", data.c_str(),
                 error.c_str());
    return 2;
  }
  if (!levels.empty() && !ReadSet(levels)) return 2;
  if (level > LevelCountInPlay()) {
    std::fprintf(stderr, "autoplay: there is no level %d; the levels in play are 1 to %d\n",
                 level, LevelCountInPlay());
    return 2;
  }
  TrackTables track;
  track.Build();

  for (int attempt = 0; attempt < tries; ++attempt) {
    ScriptRecorder recorder;
    if (!recorder.Open(out, NOON_HUNDREDTHS, error)) {
      std::fprintf(stderr, "autoplay: %s\n", error.c_str());
      return 2;
    }
    recording = &recorder;
    recordingFailed = false;
    SetKeyEventObserver(Record);
    SetStartLevel(static_cast<int16_t>(level));
    AutoplayHost host(level, static_cast<uint32_t>(attempt), foresight, track);
    const int code = RunHosted(host, NOON_HUNDREDTHS, RunProgram);
    SetKeyEventObserver(nullptr);
    const int64_t endMs = LogicalMs();
    const Outcome& o = host.outcome;
    const bool cleared = code == 0 && GameState.levelNumber > level;
    std::printf("level %d, try %d: %s after %lld ms, %lld frames, %d balls lost, %d strays\n",
                level, attempt + 1, cleared ? "cleared" : o.why.c_str(),
                static_cast<long long>(endMs), static_cast<long long>(o.frames), o.ballsLost,
                o.strays);
    if (cleared && !recordingFailed) {
      if (!recorder.End(endMs) || !recorder.Close()) {
        std::fprintf(stderr, "autoplay: %s\n", recorder.Failure().c_str());
        return 1;
      }
      if (!o.printed.empty()) std::printf("printed: %s", o.printed.c_str());
      return ReplaysToTheClear(out, level) ? 0 : 1;
    }
    recorder.Discard();
  }
  std::fprintf(stderr, "autoplay: level %d was not cleared in %d tries\n", level, tries);
  return 1;
}
