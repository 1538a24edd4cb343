// The web host: the program compiled for a page. The displayed picture goes to the page's
// canvas at each retrace the VGA model begins, the page's key events are handed to the
// machine at its keyboard polls, and the host sleeps (giving the browser its turn) until the
// wall clock has caught up with the logical one. The page itself is page.js. On the page's
// request the run is given up and the game starts afresh with a level set (or the built-in
// levels) and a start level, without the page being loaded again.
#include <emscripten.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "game/game_state.h"
#include "game/program_entry.h"
#include "hosts/common/hosted_run.h"
#include "hosts/common/picture_colours.h"
#include "hosts/common/presenter.h"
#include "hosts/common/real_time.h"
#include "hosts/web/web_keys.h"
#include "hosts/web/web_levels.h"
#include "levels/level_data.h"
#include "levels/level_set.h"
#include "machine/host_keyboard.h"
#include "machine/host_link.h"
#include "machine/logical_clock.h"
#include "machine/picture.h"
#include "machine/program_end.h"
#include "machine/time_of_day.h"

// The page's side (page.js keeps the queue of key events and the canvas).
// A key event: 1 down, 0 up, 2 every key released (the page lost the focus), -1 none left;
// the event's KeyboardEvent.code is written into code.
EM_JS(int, WebTakeKeyEvent, (char* code, int size), {
  const event = Module.brakkelKeyEvents.shift();
  if (event === undefined) return -1;
  stringToUTF8(event.code, code, size);
  return event.kind;
});
// Every retrace: the new picture as RGBA, or a null pointer when it shows nothing new.
EM_JS(void, WebRetrace, (const uint8_t* rgba, int width, int height), {
  Module.brakkelRetrace(rgba ? HEAPU8.subarray(rgba, rgba + width * height * 4) : null, width,
                        height);
});
EM_JS(void, WebProgramEnded, (int code), { Module.brakkelEnded(code); });
EM_JS(void, WebRunStarted, (), { Module.brakkelStarted(); });
// The game is at the title again after a game over (the page ends a test play there).
EM_JS(void, WebBackAtTitle, (), { Module.brakkelBackAtTitle(); });
// Whether the page asks for a fresh start (Module.brakkelRestart: { text, level }, the text
// null for the built-in levels).
EM_JS(int, WebRestartAsked, (), { return Module.brakkelRestart ? 1 : 0; });
// The request's set text (up to size bytes with its terminator; -1 for the built-in levels)
// and start level; the request is then taken.
EM_JS(int, WebTakeRestart, (char* text, int size, int* level), {
  const request = Module.brakkelRestart;
  Module.brakkelRestart = null;
  HEAP32[level >> 2] = request.level;
  if (request.text === null) return -1;
  return stringToUTF8(request.text, text, size);
});
// Once the program has ended: returns when the page asks for a fresh start.
EM_ASYNC_JS(void, WebWaitForRestart, (), {
  if (!Module.brakkelRestart) await new Promise((ready) => { Module.brakkelRestartReady = ready; });
  Module.brakkelRestartReady = null;
});

namespace {

// Where the build puts the game's files (--preload-file ...@/game).
constexpr const char* GAME_FOLDER = "/game";
constexpr int FAILURE_EXIT_CODE = 1;
constexpr size_t KEY_CODE_SIZE = 32;
// A set the page hands over that the game's parser refuses (the page checks it first).
constexpr int REFUSED_SET_EXIT_CODE = 2;

// Unwinds a run the page has asked to replace, from the poll or retrace that saw the request.
struct RestartRequest {};

class WebHost final : public RunHost {
 public:
  void StartRun() override {
    pacer_.Start();
    WebRunStarted();
  }

  // Key events reach the page only while the host sleeps (each sleep a turn of the browser's
  // event loop, which costs a timer).
  void KeyboardPoll() override {
    const bool slept = pacer_.CatchUp(LogicalNow(), MAX_POLL_LEAD_NS);
    if (slept && WebRestartAsked()) throw RestartRequest{};
    // What the page does at a game over (it lets every key go) is taken before the title
    // reads a key.
    if (WatchForGameOver() || slept) TakeKeyEvents();
  }

  void Retrace() override {
    pacer_.CatchUp(LogicalNow());
    if (WebRestartAsked()) throw RestartRequest{};
    WatchForGameOver();
    TakeKeyEvents();
    Present();
  }

  // A person is there to press one.
  bool StopReportWaitsForKey() const override { return true; }

 private:
  // Page key events: 1 down, 0 up, 2 every key let go (the page lost the focus).
  void TakeKeyEvents() {
    char code[KEY_CODE_SIZE];
    for (int kind; (kind = WebTakeKeyEvent(code, sizeof code)) >= 0;) {
      if (kind == 2) {
        KeyboardReleaseAll();
        continue;
      }
      const KeyId id = KeyIdForWebCode(code);
      if (id == 0) continue;
      if (kind == 1) {
        KeyboardPressKey(id);
      } else {
        KeyboardReleaseKey(id);
      }
    }
  }

  // The picture of this retrace; one that shows nothing new is not sent again.
  void Present() {
    if (!presenter_.TakeRetrace()) {
      WebRetrace(nullptr, presenter_.Shown().width, presenter_.Shown().height);
      return;
    }
    const Picture& shown = presenter_.Shown();
    const size_t count = shown.pixels.size();
    if (rgba_.size() != count) rgba_.resize(count);  // only when the screen size changes
    PictureToPixels(shown, RGBA_BYTES, rgba_.data());  // what the canvas's ImageData holds
    WebRetrace(reinterpret_cast<const uint8_t*>(rgba_.data()), shown.width, shown.height);
  }

  // Only a game over takes a running game back to the title's Start Game; true when it has.
  bool WatchForGameOver() {
    const uint8_t marker = GameState.startMarker;
    const bool over = marker == START_MARKER && lastMarker_ == CONTINUE_MARKER;
    lastMarker_ = marker;
    if (over) WebBackAtTitle();
    return over;
  }

  RealTimePacer pacer_;
  uint8_t lastMarker_ = START_MARKER;
  Presenter presenter_;
  std::vector<uint32_t> rgba_;
};

// One run of program on a machine and a host of its own; false when the page asked for a
// fresh start before it ended.
bool RunOnce(HostedProgram program, int& code) {
  try {
    WebHost host;
    code = RunHosted(host, TimeOfDayNowHundredths(), program);
  } catch (const RestartRequest&) {
    return false;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "brakkel: internal failure: %s\n", failure.what());
    code = FAILURE_EXIT_CODE;
  }
  return true;
}

void ReportEnd(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  WebProgramEnded(code);
}

// Takes the page's request and puts its levels and start level in place for the next run;
// false, said, when the game's parser refuses them.
bool TakeRestart() {
  std::string text(MAX_LEVEL_SET_BYTES + 2, '\0');
  int level = 0;
  const int length = WebTakeRestart(text.data(), static_cast<int>(text.size()), &level);
  if (length < 0) {
    PlayBuiltInLevels();
  } else {
    text.resize(static_cast<size_t>(length));
    LevelSet set;
    LevelSetProblem problem;
    if (!ParseLevelSet(text, set, problem)) {
      std::fprintf(stderr, "brakkel: the page's level set:%lld: %s\n",
                   static_cast<long long>(problem.line), problem.message.c_str());
      return false;
    }
    PlayLevelSet(set);
  }
  if (level < 0 || level > LevelCountInPlay()) {
    std::fprintf(stderr, "brakkel: the page asked for level %d of %d\n", level,
                 LevelCountInPlay());
    return false;
  }
  SetStartLevel(static_cast<int16_t>(level));
  return true;
}

}  // namespace

int main() {
  if (chdir(GAME_FOLDER) != 0) {
    std::fprintf(stderr, "brakkel: the page holds no game files (%s: %s); build it again\n",
                 GAME_FOLDER, std::strerror(errno));
    ReportEnd(FAILURE_EXIT_CODE);
    return FAILURE_EXIT_CODE;
  }
  // The editor's blocks first, read from the game's files by its own loaders; a file that
  // cannot be read shows its stop report, and the game does not start.
  int code = 0;
  bool ended = RunOnce(HandBlockArtToPage, code);
  if (ended && code == 0) ended = RunOnce(RunProgram, code);
  // Each run after the first is one the page asked for.
  for (;;) {
    if (ended) {
      ReportEnd(code);
      WebWaitForRestart();
    }
    if (!TakeRestart()) {
      code = REFUSED_SET_EXIT_CODE;
      ended = true;
      continue;
    }
    ended = RunOnce(RunProgram, code);
  }
}
