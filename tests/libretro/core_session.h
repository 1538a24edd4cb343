// Driving the core frame by frame through a frontend, and the same keys played by the headless
// host: a key handed to the core before frame k is the script's key at the logical ms at which
// frame k - 1 parked, and the picture after frame k is the script's shot at frame k's ms.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/libretro/rgb_picture.h"
#include "tests/libretro/test_frontend.h"

struct SessionKey {
  int frame;           // handed before this retro_run (counting from 1)
  const char* button;  // a RetroPad button ("A", "Down", ...) or a keyboard key ("key:Left")
  bool down;
};

// What a session saw: at every frame, its logical ms and (at the frames asked for) its picture.
struct SessionRecord {
  std::vector<int64_t> ms;  // ms[k]: where frame k parked; ms[0] = 0, the start
  std::map<int, RgbPicture> pictures;
  std::string script;       // the same keys and shots for the headless host
};

// Runs `frames` frames on a loaded frontend, handing the keys at their frames and keeping the
// picture of every frame in `shotFrames`.
SessionRecord RunSession(TestFrontend& frontend, const std::vector<SessionKey>& keys, int frames,
                         const std::vector<int>& shotFrames);

// The headless host's shots of a session's script, by frame, from the built game files (and
// whatever the run said when it failed, in `error`); `options` are more of its options, such
// as "--levels FILE" (split at blanks).
std::map<int, RgbPicture> HeadlessShots(const SessionRecord& session, std::string& error,
                                        const std::string& options = "");

// The frames that follow a moment, each with its picture and the state saved after it, with
// pad buttons changed at their frames (counting from 1).
struct Continuation {
  std::vector<RgbPicture> pictures;
  std::vector<std::vector<uint8_t>> states;
};
Continuation Continue(TestFrontend& frontend, int frames, const std::vector<SessionKey>& keys = {});
// Every picture and every state of the two the same (a test failure for each that is not).
void ExpectSameContinuation(const Continuation& expected, const Continuation& actual);

// The RetroPad button or keyboard key a session names, and the script's name of its key.
unsigned PadButtonNamed(const std::string& name);
unsigned RetroKeyNamed(const std::string& name);
