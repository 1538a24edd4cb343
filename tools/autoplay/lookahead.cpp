#include "tools/autoplay/lookahead.h"

#include "assets/loader_state.h"
#include "game/frame_loop.h"
#include "game/program.h"
#include "machine/host_keyboard.h"
#include "machine/host_link.h"
#include "machine/machine.h"
#include "machine/program_end.h"
#include "video/display_modes.h"

namespace {

// What a frame can change, and all a message screen's start can: the game's records and the
// machine's blocks but for its files, which play never touches.
struct Taken {
  PlayRecord play;
  LoaderRecord loaders;
  VideoLibraryRecord video;
  Vga vga;
  VideoBios videoBios;
  LogicalClock clock;
  KeyboardState keyboard;
  TimeOfDay timeOfDay;

  Taken()
      : play(program.play),
        loaders(loaderState),
        video(videoLibrary),
        vga(machine.vga),
        videoBios(machine.videoBios),
        clock(machine.clock),
        keyboard(machine.keyboard),
        timeOfDay(machine.timeOfDay) {}
  void PutBack() const {
    program.play = play;
    loaderState = loaders;
    videoLibrary = video;
    machine.vga = vga;
    machine.videoBios = videoBios;
    machine.clock = clock;
    machine.keyboard = keyboard;
    machine.timeOfDay = timeOfDay;
  }
};

struct MessageReached {};

class LookaheadHost final : public HostLink {
 public:
  explicit LookaheadHost(const std::function<int(int)>& padKeyAt) : padKeyAt_(padKeyAt) {}

  void KeyboardPoll() override {
    if (loaderState.paletteDimmed != 0) throw MessageReached{};
    if (!keysDue_) return;
    keysDue_ = false;
    const int key = padKeyAt_(frame_);
    Hold(left_, key < 0);
    Hold(right_, key > 0);
  }
  void Retrace() override {
    if (FrameLoopAwaitsRetrace()) keysDue_ = true;
  }
  void PrintLine(const char*) override {}

  int frame_ = 0;

 private:
  static void Hold(KeyId key, bool down) {
    if (down && !KeyboardKeyIsDown(key)) KeyboardPressKey(key);
    if (!down && KeyboardKeyIsDown(key)) KeyboardReleaseKey(key);
  }

  const std::function<int(int)>& padKeyAt_;
  const KeyId left_ = FindKeyByName("Left")->id;
  const KeyId right_ = FindKeyByName("Right")->id;
  bool keysDue_ = false;
};

}  // namespace

TryEnd TryFrames(const std::function<int(int)>& padKeyAt,
                 const std::function<bool(int)>& afterFrame) {
  const Taken taken;
  HostLink& owner = Host();
  LookaheadHost host(padKeyAt);
  SetHostLink(&host);
  struct Undo {
    const Taken& taken;
    HostLink& owner;
    ~Undo() {
      taken.PutBack();
      SetHostLink(&owner);
    }
  } undo{taken, owner};
  // The frame under way stands at its controls; the try plays it again from its top, so the
  // try's frame 0 is that frame, its key taken at the same controls.
  try {
    for (;; ++host.frame_) {
      RunFrame();
      if (!afterFrame(host.frame_)) return TryEnd::stopped;
    }
  } catch (const MessageReached&) {
    return TryEnd::message;
  } catch (const ProgramExit&) {
    // The last level's field emptied: the program's end, with no message before it.
    return TryEnd::message;
  }
}
