// The headless host: plays a script in virtual time. Key events are handed to the machine
// at keyboard polls, screenshots are taken at retraces, and nobody ever sleeps, so the same
// script gives the same run every time.
#include "hosts/headless/headless_host.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>

#include "hosts/common/host_options.h"
#include "hosts/common/hosted_run.h"
#include "hosts/common/launch_directory.h"
#include "hosts/common/picture_png.h"
#include "hosts/common/quit_signals.h"
#include "hosts/common/script.h"
#include "machine/host_keyboard.h"
#include "machine/host_link.h"
#include "machine/logical_clock.h"
#include "machine/picture.h"
#include "machine/program_end.h"
#include "machine/time_of_day.h"

namespace {

constexpr int SHOT_FAILURE_EXIT_CODE = 1;
// A game that polls this long without waiting for a single retrace, with the script spent,
// waits for a key that nobody will press.
constexpr int64_t IDLE_LIMIT = 10'000 * PICOSECONDS_PER_MS;
constexpr int64_t NEVER = std::numeric_limits<int64_t>::max();

class HeadlessHost final : public RunHost {
 public:
  explicit HeadlessHost(const Script& script) : events_(script.events) {
    for (const ScriptEvent& event : events_) {
      if (event.kind == ScriptEvent::Kind::Quit) {
        quitMs_ = event.ms;
        break;
      }
    }
    if (!events_.empty()) lastEventMs_ = events_.back().ms;
  }

  void KeyboardPoll() override {
    const int64_t ms = LogicalMs();
    CheckQuitSignal();
    EndAtQuit(ms);
    while (keyCursor_ < events_.size() && events_[keyCursor_].ms <= ms) {
      const ScriptEvent& event = events_[keyCursor_++];
      if (event.kind == ScriptEvent::Kind::Down) KeyboardPressKey(event.key);
      if (event.kind == ScriptEvent::Kind::Up) KeyboardReleaseKey(event.key);
    }
    EndWhenIdle(ms);
  }

  void Retrace() override {
    const int64_t ms = LogicalMs();
    TakeShotsDueBy(ms);
    CheckQuitSignal();
    EndAtQuit(ms);
  }

 private:
  // Ctrl+C or SIGTERM ends the game as a closed window does, through the game's own ending;
  // at most once, since that ending may poll the keyboard again.
  void CheckQuitSignal() {
    if (quitting_ || !QuitSignalled()) return;
    quitting_ = true;
    RequestQuit();
  }

  // Shots named before the quit are written even when no retrace came between them.
  void EndAtQuit(int64_t ms) {
    if (ms < quitMs_) return;
    TakeShotsDueBy(ms);
    throw ProgramExit{0};
  }

  // Polls one logical ms apart are polls that found nothing, one after the other; any other
  // step of the clock was a retrace wait, a frame.
  void EndWhenIdle(int64_t ms) {
    const int64_t now = LogicalNow();
    if (!polledBefore_ || now != lastPollAt_ + PICOSECONDS_PER_MS) idleSince_ = now;
    polledBefore_ = true;
    lastPollAt_ = now;
    if (ms < lastEventMs_ || keyCursor_ < events_.size()) return;
    const int64_t spentAt = lastEventMs_ * PICOSECONDS_PER_MS;
    const int64_t waitingSince = idleSince_ > spentAt ? idleSince_ : spentAt;
    if (now - waitingSince < IDLE_LIMIT) return;
    TakeShotsDueBy(ms);
    std::fprintf(stderr,
                 "brakkel: the script is spent and the game has waited 10 seconds for a key "
                 "that nobody will press; the run ends here (at %lld ms)\n",
                 static_cast<long long>(ms));
    throw ProgramExit{0};
  }

  void TakeShotsDueBy(int64_t ms) {
    while (true) {
      while (shotCursor_ < events_.size() &&
             events_[shotCursor_].kind != ScriptEvent::Kind::Shot) {
        ++shotCursor_;
      }
      if (shotCursor_ >= events_.size() || events_[shotCursor_].ms > ms) return;
      TakeShot(events_[shotCursor_++]);
    }
  }

  void TakeShot(const ScriptEvent& shot) {
    RenderDisplayedPicture(picture_);
    const std::string path = FromLaunchDirectory(shot.shotPath);
    const char* error = nullptr;
    if (!WritePicturePng(picture_, path.c_str(), &error)) {
      std::fprintf(stderr, "brakkel: cannot write the screenshot %s (script line %d): %s\n",
                   path.c_str(), shot.line, error ? error : "unknown error");
      throw ProgramExit{SHOT_FAILURE_EXIT_CODE};
    }
  }

  const std::vector<ScriptEvent>& events_;
  size_t keyCursor_ = 0;   // the next key event to hand over
  size_t shotCursor_ = 0;  // the next shot to take
  int64_t quitMs_ = NEVER;
  int64_t lastEventMs_ = 0;
  bool quitting_ = false;
  bool polledBefore_ = false;
  int64_t lastPollAt_ = 0;
  int64_t idleSince_ = 0;
  Picture picture_;
};

}  // namespace

int RunHeadlessHost(const Script& script, HostedProgram program) {
  HeadlessHost host(script);
  return RunHosted(host, script.startHundredths, program);
}
