// The window host: runs the machine in an SDL window in real time. The displayed picture is
// presented at each retrace the VGA model begins, key events are handed to the machine at its
// keyboard polls, and the host sleeps until the wall clock has caught up with the logical one.
// A script plays as it does headless, in real time; the player's keys and game controllers
// count from its last event on.
#include "hosts/window/window_host.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

#include "hosts/common/host_options.h"
#include "hosts/common/hosted_run.h"
#include "hosts/common/picture_colours.h"
#include "hosts/common/picture_png.h"
#include "hosts/common/presenter.h"
#include "hosts/common/quit_signals.h"
#include "hosts/common/real_time.h"
#include "hosts/common/script.h"
#include "hosts/common/script_player.h"
#include "hosts/window/game_controllers.h"
#include "hosts/window/screenshot_name.h"
#include "hosts/window/window_keys.h"
#include "hosts/window/window_picture.h"
#include "machine/host_keyboard.h"
#include "machine/host_link.h"
#include "machine/logical_clock.h"
#include "machine/picture.h"
#include "machine/program_end.h"

namespace {

constexpr const char* WINDOW_TITLE = "Brakkel";
constexpr int WINDOW_FAILURE_EXIT_CODE = 1;
constexpr int WRITE_FAILURE_EXIT_CODE = 1;
// Debugging aid: a file that receives, for every present, the monotonic time in ns at which
// it began and at which the window system had it: "begin end", one present a line.
constexpr const char* PRESENT_LOG_VARIABLE = "BRAKKEL_PRESENT_LOG";
// Asking the window system for its events at every poll of a loop that polls without pause
// would cost more than the loop itself (as waking for each would: MAX_POLL_LEAD_NS): they
// are fetched about once a frame.
constexpr int64_t POLL_PUMP_INTERVAL = 16 * PICOSECONDS_PER_MS;

// SDL's video drivers that show a window, for SDL_VIDEODRIVER's place when the user set none:
// left alone, SDL falls back to one that draws nowhere (offscreen, dummy; evdev only reads
// input), and the game would run unseen. Wayland is tried only where a session could have
// one; elsewhere libwayland prints a complaint of its own.
std::string VisibleVideoDrivers() {
  const bool wayland = std::getenv("WAYLAND_DISPLAY") || std::getenv("XDG_RUNTIME_DIR");
  std::string drivers;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string name = SDL_GetVideoDriver(i);
    if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
    if (name == "wayland" && !wayland) continue;
    drivers += (drivers.empty() ? "" : ",") + name;
  }
  return drivers;
}

// The scale asked for, or the largest whole one below it whose window fits the screen.
int FittingScale(int asked) {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return asked;
  const int fits = std::max(1, std::min(usable.w / PLAY_WIDTH, usable.h / PLAY_HEIGHT));
  if (fits >= asked) return asked;
  std::fprintf(stderr,
               "brakkel: --scale %d does not fit the screen (%d x %d); the window opens at "
               "scale %d (%d x %d)\n",
               asked, usable.w, usable.h, fits, fits * PLAY_WIDTH, fits * PLAY_HEIGHT);
  return fits;
}

class WindowHost final : public RunHost {
 public:
  explicit WindowHost(const Script& script) : script_(script) {}
  ~WindowHost() override {
    controllers_.Close();
    if (presentLog_ != nullptr) std::fclose(presentLog_);
    if (shadow_ != nullptr) SDL_FreeSurface(shadow_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    if (sdlStarted_) SDL_Quit();
  }

  bool Open(const HostOptions& options, std::string& error) {
    // Ctrl+C and SIGTERM are ours (quit_signals), and the plain window surface is by far the
    // cheapest way to a picture where there is no GPU (X shared memory).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (std::getenv("SDL_VIDEODRIVER") == nullptr) {
      SDL_SetHint(SDL_HINT_VIDEODRIVER, VisibleVideoDrivers().c_str());
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      error = std::string("there is no display to open a window on (") + SDL_GetError() +
              "); without one, play a script with --headless --script FILE";
      return false;
    }
    sdlStarted_ = true;
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const int scale = FittingScale(options.scale);
    window_ = SDL_CreateWindow(WINDOW_TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               scale * PLAY_WIDTH, scale * PLAY_HEIGHT, flags);
    if (window_ == nullptr) {
      error = std::string("cannot open the window: ") + SDL_GetError();
      return false;
    }
    windowedWidth_ = scale * PLAY_WIDTH;  // for a window that opens full screen
    windowedHeight_ = scale * PLAY_HEIGHT;
    if (const char* logPath = std::getenv(PRESENT_LOG_VARIABLE)) {
      presentLog_ = std::fopen(logPath, "w");
      if (presentLog_ == nullptr) {
        error =
            std::string("cannot write the present log ") + logPath + ": " + std::strerror(errno);
        return false;
      }
      setvbuf(presentLog_, nullptr, _IOLBF, 0);  // readable while the run goes on
    }
    if (!FetchSurface(error)) {
      error = "cannot open the window: " + error;
      return false;
    }
    Draw();  // black until the first retrace
    // The game plays on without them.
    std::string why;
    if (!controllers_.Open(why)) {
      std::fprintf(stderr, "brakkel: game controllers cannot be used: %s\n", why.c_str());
    }
    return true;
  }

  void StartRun() override { pacer_.Start(); }

  void KeyboardPoll() override {
    const int64_t now = LogicalNow();
    const bool slept = pacer_.CatchUp(now, MAX_POLL_LEAD_NS);
    script_.KeyboardPoll(LogicalMs());
    if (!slept && now - lastPumpAt_ < POLL_PUMP_INTERVAL) return;
    Pump();
    CheckQuit();
  }

  void Retrace() override {
    pacer_.CatchUp(LogicalNow());
    Present();
    script_.Retrace(LogicalMs());
    Pump();
    CheckQuit();
  }

  bool StopReportWaitsForKey() const override { return true; }

 private:
  // At most once: the game's own ending may poll the keyboard again.
  void CheckQuit() {
    if (quitting_ || !(closeRequested_ || QuitSignalled())) return;
    quitting_ = true;
    RequestQuit();
  }

  void Pump() {
    lastPumpAt_ = LogicalNow();
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
  }

  void Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT: closeRequested_ = true; break;
      case SDL_KEYDOWN: KeyDown(event.key); break;
      case SDL_KEYUP: KeyUp(event.key); break;
      case SDL_WINDOWEVENT: WindowEvent(event.window); break;
      case SDL_CONTROLLERDEVICEADDED:
      case SDL_CONTROLLERDEVICEREMOVED: controllers_.DeviceEvent(event.cdevice); break;
      case SDL_CONTROLLERBUTTONDOWN:
        PlayerKey(KeyIdForControllerButton(event.cbutton.button), true);
        break;
      case SDL_CONTROLLERBUTTONUP:
        PlayerKey(KeyIdForControllerButton(event.cbutton.button), false);
        break;
      default: break;
    }
  }

  // The machine makes its own repeats on the logical clock, so the window's are dropped.
  void KeyDown(const SDL_KeyboardEvent& key) {
    if (key.repeat != 0) return;
    const SDL_Scancode scancode = key.keysym.scancode;
    if (scancode == SDL_SCANCODE_PRINTSCREEN) {
      WriteScreenshot();
      return;
    }
    if (scancode == SDL_SCANCODE_RETURN && (key.keysym.mod & KMOD_ALT) != 0) {
      enterTakenByHost_ = true;  // its Enter would choose a menu item
      ToggleFullscreen();
      return;
    }
    PlayerKey(KeyIdForScancode(scancode), true);
  }

  void KeyUp(const SDL_KeyboardEvent& key) {
    const SDL_Scancode scancode = key.keysym.scancode;
    if (scancode == SDL_SCANCODE_RETURN && enterTakenByHost_) {
      enterTakenByHost_ = false;
      return;
    }
    PlayerKey(KeyIdForScancode(scancode), false);
  }

  // While a script plays, the game's keys are the script's alone.
  void PlayerKey(KeyId id, bool down) {
    if (id == 0 || !script_.Spent()) return;
    if (down) {
      KeyboardPressKey(id);
    } else {
      KeyboardReleaseKey(id);
    }
  }

  void WindowEvent(const SDL_WindowEvent& window) {
    switch (window.event) {
      case SDL_WINDOWEVENT_FOCUS_LOST:
        // The keys a script holds are not the keyboard's.
        if (script_.Spent()) KeyboardReleaseAll();
        enterTakenByHost_ = false;
        break;
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        surfaceStale_ = true;
        Draw();
        break;
      case SDL_WINDOWEVENT_EXPOSED: Draw(); break;
      default: break;
    }
  }

  // Back from full screen the window gets the size it had before. With no window manager
  // the X window never changed size, so no resize comes back from the server, and SDL would
  // go on giving the window the screen's size: the picture zoomed and cropped in it.
  void ToggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (!full) SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
    if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      std::fprintf(stderr, "brakkel: cannot switch full screen: %s\n", SDL_GetError());
    } else if (full) {
      SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
    }
    surfaceStale_ = true;
    Draw();
  }

  // What the window shows; before the first present, the picture of the last retrace.
  void WriteScreenshot() {
    Picture current;
    const Picture* picture = &presenter_.Shown();
    if (picture->width == 0) {  // before the first retrace: what the VGA shows now
      RenderDisplayedPicture(current);
      picture = &current;
    }
    std::string error;
    const std::string path = TakeScreenshotName("", error);
    const char* pngError = nullptr;
    if (path.empty()) {
      std::fprintf(stderr, "brakkel: cannot write a screenshot: %s\n", error.c_str());
    } else if (!WritePicturePng(*picture, path.c_str(), &pngError)) {
      // The name was claimed with an empty file; a shot that cannot be written leaves none,
      // and a disk that cannot take one ends the run, as a script's shot does.
      std::remove(path.c_str());
      std::fprintf(stderr, "brakkel: cannot write the screenshot %s: %s\n", path.c_str(),
                   pngError ? pngError : "unknown error");
      throw ProgramExit{WRITE_FAILURE_EXIT_CODE};
    } else {
      // Standard output belongs to the game's own text (the line it prints at the end).
      std::fprintf(stderr, "brakkel: screenshot %s\n", path.c_str());
    }
  }

  // The picture of this retrace; one that shows nothing new is not presented again.
  void Present() {
    if (presenter_.TakeRetrace()) Draw();
  }

  bool FetchSurface(std::string& error) {
    surface_ = SDL_GetWindowSurface(window_);
    if (surface_ == nullptr) {
      error = SDL_GetError();
      return false;
    }
    if (shadow_ != nullptr) SDL_FreeSurface(shadow_);
    shadow_ = nullptr;
    if (!ScalerWritesFormat(*surface_->format)) {
      shadow_ =
          SDL_CreateRGBSurfaceWithFormat(0, surface_->w, surface_->h, 32, SDL_PIXELFORMAT_RGB888);
      if (shadow_ == nullptr) {
        error = SDL_GetError();
        return false;
      }
    }
    scaler_.BufferReplaced();
    surfaceStale_ = false;
    return true;
  }

  void Draw() {
    if (surfaceStale_) {
      std::string error;
      if (!FetchSurface(error)) {
        std::fprintf(stderr, "brakkel: the window has no picture surface: %s\n", error.c_str());
        return;
      }
    }
    const int64_t begin = MonotonicNs();
    SDL_Surface* target = shadow_ != nullptr ? shadow_ : surface_;
    const Picture& shown = presenter_.Shown();
    DacColours(shown.dac, LayoutOfFormat(*target->format), palette_);
    const uint32_t black = SDL_MapRGB(target->format, 0, 0, 0);
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    scaler_.Draw(shown, palette_, black, static_cast<uint32_t*>(target->pixels), target->pitch / 4,
                 target->w, target->h);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    if (shadow_ != nullptr) SDL_BlitSurface(shadow_, nullptr, surface_, nullptr);
    if (SDL_UpdateWindowSurface(window_) != 0) surfaceStale_ = true;
    if (presentLog_ != nullptr) {
      std::fprintf(presentLog_, "%lld %lld\n", static_cast<long long>(begin),
                   static_cast<long long>(MonotonicNs()));
    }
  }

  bool sdlStarted_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  SDL_Surface* shadow_ = nullptr;
  bool surfaceStale_ = false;
  int windowedWidth_ = 0;  // the window's size before it went full screen
  int windowedHeight_ = 0;
  FILE* presentLog_ = nullptr;
  RealTimePacer pacer_;
  PictureScaler scaler_;
  uint32_t palette_[256] = {};
  Presenter presenter_;
  ScriptPlayer script_;
  GameControllers controllers_;
  int64_t lastPumpAt_ = 0;
  bool closeRequested_ = false;
  bool quitting_ = false;
  bool enterTakenByHost_ = false;
};

}  // namespace

int RunWindowHost(const HostOptions& options, const Script& script, int64_t startHundredths,
                  HostedProgram program) {
  WindowHost host(script);
  std::string error;
  if (!host.Open(options, error)) {
    std::fprintf(stderr, "brakkel: %s\n", error.c_str());
    return WINDOW_FAILURE_EXIT_CODE;
  }
  return RunHosted(host, startHundredths, program);
}
