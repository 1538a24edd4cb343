/*
 * Walks one time-ordered event list with two independent cursors, one for keys and one for shots,
 * so that polls and retraces each consume what is due at their own pace. Both paths check the quit
 * time, and the run ends by throwing ProgramExit through the caller. The shot cursor rests on a
 * shot or at the end, which the constructor sets up before the first call.
 */
#include "hosts/common/script_player.h"

#include <cinttypes>
#include <cstdio>
#include <limits>
#include <string>

#include "hosts/common/launch_directory.h"
#include "hosts/common/picture_png.h"
#include "machine/host_keyboard.h"
#include "machine/program_end.h"

namespace {

constexpr int SHOT_FAILURE_EXIT_CODE = 1;
// Stands for a script without a quit: any earlier time compares below it, so the run is not ended
// here.
constexpr int64_t NEVER = std::numeric_limits<int64_t>::max();

std::string LeadsOut(const ScriptEvent& shot) {
  return "the shot '" + shot.shotPath +
         "' leads out of the folder the game was started in, through a link; name a file "
         "there or in a real folder below it";
}

}  // namespace

bool CheckShotFolders(const Script& script, std::string& error) {
  for (const ScriptEvent& event : script.events) {
    if (event.kind == ScriptEvent::Kind::Shot && !StaysInLaunchDirectory(event.shotPath)) {
      error = "line " + std::to_string(event.line) + ": " + LeadsOut(event);
      return false;
    }
  }
  return true;
}

ScriptPlayer::ScriptPlayer(const Script& script) : events_(script.events), quitMs_(NEVER) {
  for (const ScriptEvent& event : events_) {
    if (event.kind == ScriptEvent::Kind::Quit) {
      quitMs_ = event.ms;
      break;
    }
  }
  SkipToNextShot();
}

void ScriptPlayer::KeyboardPoll(int64_t ms) {
  // The quit comes before the keys: with a key at 490, a quit at 500 and polls at 480 and 505,
  // that key is never handed over.
  EndAtQuit(ms);
  // The cursor also steps past shots and quits, without acting on them; otherwise it would stick
  // there and Spent could not become true.
  while (keyCursor_ < events_.size() && events_[keyCursor_].ms <= ms) {
    const ScriptEvent& event = events_[keyCursor_++];
    if (event.kind == ScriptEvent::Kind::Down) KeyboardPressKey(event.key);
    if (event.kind == ScriptEvent::Kind::Up) KeyboardReleaseKey(event.key);
  }
}

void ScriptPlayer::Retrace(int64_t ms) {
  TakeShotsDueBy(ms);
  EndAtQuit(ms);
}

// Shots named before the quit are written even when no retrace came between them.
void ScriptPlayer::EndAtQuit(int64_t ms) {
  if (ms < quitMs_) return;
  TakeShotsDueBy(ms);
  throw ProgramExit{0};
}

void ScriptPlayer::SkipToNextShot() {
  while (shotCursor_ < events_.size() && events_[shotCursor_].kind != ScriptEvent::Kind::Shot) {
    ++shotCursor_;
  }
}

void ScriptPlayer::TakeShotsDueBy(int64_t ms) {
  while (shotCursor_ < events_.size() && events_[shotCursor_].ms <= ms) {
    const ScriptEvent& shot = events_[shotCursor_++];
    // Restores the cursor's rule before the next time comparison, which does not look at the
    // event's kind.
    SkipToNextShot();
    RenderDisplayedPicture(picture_);
    const std::string path = FromLaunchDirectory(shot.shotPath);
    // A link may have been put in its way while the game ran.
    if (!StaysInLaunchDirectory(shot.shotPath)) {
      std::fprintf(stderr, "brakkel: script line %" PRId64 ": %s\n", shot.line,
                   LeadsOut(shot).c_str());
      throw ProgramExit{SHOT_FAILURE_EXIT_CODE};
    }
    const char* error = nullptr;
    if (!WritePicturePng(picture_, path.c_str(), &error)) {
      std::fprintf(stderr,
                   "brakkel: cannot write the screenshot %s (script line %" PRId64 "): %s\n",
                   path.c_str(), shot.line, error ? error : "unknown error");
      throw ProgramExit{SHOT_FAILURE_EXIT_CODE};
    }
  }
}
