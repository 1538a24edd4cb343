// The headless host: plays a script in virtual time. Key events are handed to the machine
// at keyboard polls, screenshots are taken at retraces, and nobody ever sleeps, so the same
// script gives the same run every time.
#include "hosts/headless/headless_host.h"

#include <cstdio>

#include "hosts/common/hosted_run.h"
#include "hosts/common/quit_signals.h"
#include "hosts/common/script.h"
#include "hosts/common/script_player.h"
#include "machine/host_link.h"
#include "machine/logical_clock.h"
#include "machine/program_end.h"

namespace {

// A game that polls this long without waiting for a single retrace, with the script spent,
// waits for a key that nobody will press.
constexpr int64_t IDLE_LIMIT = 10'000 * PICOSECONDS_PER_MS;

class HeadlessHost final : public RunHost {
 public:
  explicit HeadlessHost(const Script& script) : script_(script) {}

  void KeyboardPoll() override {
    const int64_t ms = LogicalMs();
    CheckQuitSignal();
    script_.KeyboardPoll(ms);
    EndWhenIdle(ms);
  }

  void Retrace() override {
    const int64_t ms = LogicalMs();
    script_.TakeShotsDueBy(ms);
    CheckQuitSignal();
    script_.Retrace(ms);
  }

 private:
  // Ctrl+C or SIGTERM ends the game as a closed window does, through the game's own ending;
  // at most once, since that ending may poll the keyboard again.
  void CheckQuitSignal() {
    if (quitting_ || !QuitSignalled()) return;
    quitting_ = true;
    RequestQuit();
  }

  // Polls one logical ms apart are polls that found nothing, one after the other; any other
  // step of the clock was a retrace wait, a frame.
  void EndWhenIdle(int64_t ms) {
    const int64_t now = LogicalNow();
    if (!polledBefore_ || now != lastPollAt_ + PICOSECONDS_PER_MS) idleSince_ = now;
    polledBefore_ = true;
    lastPollAt_ = now;
    if (!script_.Spent()) return;
    const int64_t spentAt = script_.LastEventMs() * PICOSECONDS_PER_MS;
    const int64_t waitingSince = idleSince_ > spentAt ? idleSince_ : spentAt;
    if (now - waitingSince < IDLE_LIMIT) return;
    std::fprintf(stderr,
                 "brakkel: the script is spent and the game has waited 10 seconds for a key "
                 "that nobody will press; the run ends here (at %lld ms)\n",
                 static_cast<long long>(ms));
    throw ProgramExit{0};
  }

  ScriptPlayer script_;
  bool quitting_ = false;
  bool polledBefore_ = false;
  int64_t lastPollAt_ = 0;
  int64_t idleSince_ = 0;
};

}  // namespace

int RunHeadlessHost(const Script& script, HostedProgram program) {
  HeadlessHost host(script);
  return RunHosted(host, script.startHundredths, program);
}
