// The web host: the program compiled for a page. The displayed picture goes to the page's
// canvas at each retrace the VGA model begins, the page's key events are handed to the
// machine at its keyboard polls, and the host sleeps (giving the browser its turn) until the
// wall clock has caught up with the logical one. The page itself is page.js.
#include <emscripten.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <utility>
#include <vector>

#include "game/program_entry.h"
#include "hosts/common/hosted_run.h"
#include "hosts/common/picture_colours.h"
#include "hosts/common/presenter.h"
#include "hosts/common/real_time.h"
#include "hosts/web/web_keys.h"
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

namespace {

// Where the build puts the game's files (--preload-file ...@/game).
constexpr const char* GAME_FOLDER = "/game";
constexpr int FAILURE_EXIT_CODE = 1;
constexpr size_t KEY_CODE_SIZE = 32;

class WebHost final : public RunHost {
 public:
  void StartRun() override { pacer_.Start(); }

  // Key events reach the page only while the host sleeps (each sleep a turn of the browser's
  // event loop, which costs a timer).
  void KeyboardPoll() override {
    if (pacer_.CatchUp(LogicalNow(), MAX_POLL_LEAD_NS)) TakeKeyEvents();
  }

  void Retrace() override {
    pacer_.CatchUp(LogicalNow());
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

  RealTimePacer pacer_;
  Presenter presenter_;
  std::vector<uint32_t> rgba_;
};

int RunWebHost() {
  if (chdir(GAME_FOLDER) != 0) {
    std::fprintf(stderr, "brakkel: the page holds no game files (%s: %s); build it again\n",
                 GAME_FOLDER, std::strerror(errno));
    return FAILURE_EXIT_CODE;
  }
  WebHost host;
  return RunHosted(host, TimeOfDayNowHundredths(), RunProgram);
}

}  // namespace

int main() {
  int code = FAILURE_EXIT_CODE;
  try {
    code = RunWebHost();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "brakkel: internal failure: %s\n", failure.what());
  }
  std::fflush(stdout);
  std::fflush(stderr);
  WebProgramEnded(code);
  return code;
}
