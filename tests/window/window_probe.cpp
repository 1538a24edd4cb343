// window_probe: a small program on the machine for trying the hosts before the game exists.
// It opens mode 4, draws a test picture every frame with a square that the arrow keys move,
// and writes every key it takes, with its logical ms, to probe-keys.log in the current
// folder. Space waits for a key the way a menu does; F gives the stop report of a file
// failure; Esc or Q ends it.
// Same command line as brakkel: --headless --script FILE, --record FILE, --data DIR, ...
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "hosts/common/host_options.h"
#include "hosts/common/launch_directory.h"
#include "hosts/common/real_time.h"
#include "hosts/common/script.h"
#include "hosts/common/script_player.h"
#include "hosts/headless/headless_host.h"
#include "hosts/window/window_host.h"
#include "machine/dos_files.h"
#include "machine/host_keyboard.h"
#include "machine/keyboard.h"
#include "machine/logical_clock.h"
#include "machine/stop_report.h"
#include "machine/time_of_day.h"
#include "video/dac.h"
#include "video/display_modes.h"
#include "video/page_drawing.h"

namespace {

constexpr const char* KEY_LOG_NAME = "probe-keys.log";
constexpr uint16_t PROBE_MODE = 4;  // 320 x 240, three pages
constexpr int16_t SCREEN_WIDTH = 320;
constexpr int16_t SCREEN_HEIGHT = 240;
constexpr int16_t SQUARE_SIZE = 20;
constexpr int16_t SQUARE_STEP = 2;
constexpr uint8_t MAKE_LEFT = 75;
constexpr uint8_t MAKE_RIGHT = 77;
constexpr uint8_t MAKE_UP = 72;
constexpr uint8_t MAKE_DOWN = 80;
constexpr uint16_t SQUARE_COLOUR = 255;
constexpr uint16_t LINE_COLOUR = 254;
constexpr uint16_t MENU_COLOUR = 253;

std::FILE* keyLog = nullptr;
ScriptRecorder recorder;

void LogKey(const std::string& key) {
  std::fprintf(keyLog, "%lld key", static_cast<long long>(LogicalMs()));
  for (char c : key) std::fprintf(keyLog, " %02x", static_cast<unsigned>(static_cast<uint8_t>(c)));
  std::fprintf(keyLog, "\n");
}

bool IsEnd(const std::string& key) {
  return key.size() == 1 && (key[0] == 27 || key[0] == 'q' || key[0] == 'Q');
}

void SetProbePalette() {
  for (uint16_t i = 0; i < 256; ++i) {
    SetDacColour(i, static_cast<int16_t>(i % 64), static_cast<int16_t>((i / 4) % 64),
                 static_cast<int16_t>(63 - i % 64));
  }
  SetDacColour(SQUARE_COLOUR, 63, 63, 63);
  SetDacColour(LINE_COLOUR, 63, 0, 0);
  SetDacColour(MENU_COLOUR, 0, 40, 0);
}

void DrawBackground() {
  SetDrawPage(BackgroundPage);
  constexpr int16_t STRIPES = 16;
  constexpr int16_t STRIPE_WIDTH = SCREEN_WIDTH / STRIPES;
  for (int16_t i = 0; i < STRIPES; ++i) {
    FillRect(static_cast<int16_t>(i * STRIPE_WIDTH), 0,
             static_cast<int16_t>(i * STRIPE_WIDTH + STRIPE_WIDTH - 1), SCREEN_HEIGHT - 1,
             static_cast<uint16_t>(16 + i * 8));
  }
}

// A menu's way of waiting: the picture stands still and the keyboard is polled without pause.
std::string WaitForKey() {
  SetDrawPage(ScreenPage);
  FillRect(100, 80, 219, 159, MENU_COLOUR);
  std::string key;
  while ((key = TakeKey()).empty()) {
  }
  LogKey(key);
  return key;
}

int Clamp(int value, int low, int high) {
  return value < low ? low : (value > high ? high : value);
}

int ProbeProgram() {
  keyLog = std::fopen(KEY_LOG_NAME, "w");
  if (keyLog == nullptr) {
    std::fprintf(stderr, "window_probe: cannot write %s: %s\n", KEY_LOG_NAME, std::strerror(errno));
    return 1;
  }
  // A line at a time, so that a test can watch the keys being taken.
  std::setvbuf(keyLog, nullptr, _IOLBF, 0);
  if (OpenMode(PROBE_MODE) == 0) {
    std::fprintf(stderr, "window_probe: mode %u refused\n", PROBE_MODE);
    return 1;
  }
  SetProbePalette();
  DrawBackground();
  int x = (SCREEN_WIDTH - SQUARE_SIZE) / 2;
  int y = (SCREEN_HEIGHT - SQUARE_SIZE) / 2;
  uint8_t lastPort = 0;
  for (int64_t frame = 0;; ++frame) {
    CopyWholePage(WorkPage, ScreenPage);
    WaitRetrace();
    CopyWholePage(BackgroundPage, WorkPage);
    SetDrawPage(WorkPage);

    const uint8_t port = ReadScancodePort();
    if (port != lastPort) {
      std::fprintf(keyLog, "%lld port %u\n", static_cast<long long>(LogicalMs()), port);
      lastPort = port;
    }
    if (port == MAKE_LEFT) x -= SQUARE_STEP;
    if (port == MAKE_RIGHT) x += SQUARE_STEP;
    if (port == MAKE_UP) y -= SQUARE_STEP;
    if (port == MAKE_DOWN) y += SQUARE_STEP;
    x = Clamp(x, 0, SCREEN_WIDTH - SQUARE_SIZE);
    y = Clamp(y, 0, SCREEN_HEIGHT - SQUARE_SIZE);

    for (std::string key = TakeKey(); !key.empty(); key = TakeKey()) {
      LogKey(key);
      if (key == " ") key = WaitForKey();
      if (key == "f" || key == "F") {
        std::fflush(keyLog);
        StopReport("Path not found");
      }
      if (IsEnd(key)) return 0;
    }
    FillRect(static_cast<int16_t>(x), static_cast<int16_t>(y),
             static_cast<int16_t>(x + SQUARE_SIZE - 1), static_cast<int16_t>(y + SQUARE_SIZE - 1),
             SQUARE_COLOUR);
    // A line that moves every frame, so that no two frames are the same picture.
    const auto lineY = static_cast<int16_t>(frame % SCREEN_HEIGHT);
    FillRect(0, lineY, SCREEN_WIDTH - 1, lineY, LINE_COLOUR);
  }
}

void RecordKeyEvent(int64_t logicalMs, KeyId id, bool down) {
  recorder.KeyEvent(logicalMs, id, down);
}

}  // namespace

int main(int argc, char** argv) {
  bool exitNow = false;
  int exitCode = 0;
  HostOptions options = ParseHostOptions(argc, argv, exitNow, exitCode);
  if (exitNow) return exitCode;
  RememberLaunchDirectory();
  options.scriptPath = FromLaunchDirectory(options.scriptPath);
  options.recordPath = FromLaunchDirectory(options.recordPath);
  if (!options.dataDir.empty() && chdir(options.dataDir.c_str()) != 0) {
    std::fprintf(stderr, "window_probe: cannot change to %s: %s\n", options.dataDir.c_str(),
                 std::strerror(errno));
    return 2;
  }
  Script script;
  if (!options.scriptPath.empty()) {
    std::ifstream in(options.scriptPath);
    std::string error;
    if (!in || !ParseScript(in, script, error) || !CheckShotFolders(script, error)) {
      std::fprintf(stderr, "window_probe: script %s: %s\n", options.scriptPath.c_str(),
                   in ? error.c_str() : std::strerror(errno));
      return 2;
    }
  }
  const int64_t start =
      options.scriptPath.empty() ? TimeOfDayNowHundredths() : script.startHundredths;
  if (!options.recordPath.empty()) {
    std::string error;
    if (!recorder.Open(options.recordPath, start, error)) {
      std::fprintf(stderr, "window_probe: %s\n", error.c_str());
      return 2;
    }
    SetKeyEventObserver(RecordKeyEvent);
  }
  const int code = options.headless ? RunHeadlessHost(script, ProbeProgram)
                                    : RunWindowHost(options, script, start, ProbeProgram);
  SetKeyEventObserver(nullptr);
  recorder.Close();
  if (keyLog != nullptr) std::fclose(keyLog);
  return code;
}
