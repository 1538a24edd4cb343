// Loading a saved state through the core's own functions, as a frontend calls them, on any
// bytes: each input is loaded as it is (nearly always refused by its checksum) and again with
// the checksum made right, so that the checks behind the checksum are reached. A refused load
// leaves the game exactly as it was (its state saved again is the same bytes); an accepted one
// plays on for a few frames, with a key held, and the state it saves then loads again.
//
// The core has no content, so it takes states of a level set too, and plays the set a state
// carries. The seeds in fuzz/corpus/state/ are real states (the title, play, a menu, a message,
// after a game over, and a set's message and play); build/tests/libretro/libretro_state_corpus
// fuzz/corpus/state remakes them.
// Run with a timeout for hangs (a load, or a frame after it, that never ends), e.g.
//   build-fuzz/fuzz/state_fuzz -timeout=60 fuzz/corpus/state
#include <libretro-common/libretro.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "hosts/libretro/core_game.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "state_fuzz: %s\n", what);
  std::abort();
}

// The logged refusals are the point of most inputs: they are not printed.
void Log(retro_log_level, const char*, ...) {}

bool Environment(unsigned command, void* data) {
  switch (command) {
    case RETRO_ENVIRONMENT_GET_LOG_INTERFACE:
      static_cast<retro_log_callback*>(data)->log = Log;
      return true;
    case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT:
    case RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME:
    case RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS:
    case RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK:
    case RETRO_ENVIRONMENT_SET_SERIALIZATION_QUIRKS:
    case RETRO_ENVIRONMENT_SHUTDOWN:
      return true;
    case RETRO_ENVIRONMENT_GET_AUDIO_VIDEO_ENABLE:
      *static_cast<int*>(data) = 1 | 2;  // every frame shown: the picture is made from the state
      return true;
    default:
      return false;
  }
}

bool holdRight = false;
// The title menu's first frame with the built-in levels, where every input starts.
std::vector<uint8_t> start;

int16_t InputState(unsigned port, unsigned device, unsigned, unsigned id) {
  return port == 0 && device == RETRO_DEVICE_JOYPAD && id == RETRO_DEVICE_ID_JOYPAD_RIGHT &&
         holdRight;
}

std::vector<uint8_t> Save() {
  std::vector<uint8_t> state(retro_serialize_size());
  if (!retro_serialize(state.data(), state.size())) state.clear();
  return state;
}

// A reset keeps the levels of a set's state loaded before; the start's state puts the built-in
// ones back.
void BackToTheStart() {
  if (!retro_unserialize(start.data(), start.size())) Fail("the start's state does not load");
}

// One load: refused with the game as it was, or accepted and played on.
void TryLoad(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> before = Save();
  if (!retro_unserialize(data, size)) {
    if (Save() != before) Fail("a refused load changed the game");
    return;
  }
  holdRight = true;
  for (int i = 0; i < 3; ++i) retro_run();
  holdRight = false;
  retro_run();
  const std::vector<uint8_t> after = Save();
  if (!after.empty() && !retro_unserialize(after.data(), after.size())) {
    Fail("a state saved after a load does not load");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  retro_set_environment(Environment);
  retro_set_video_refresh([](const void*, unsigned, unsigned, size_t) {});
  retro_set_audio_sample([](int16_t, int16_t) {});
  retro_set_audio_sample_batch([](const int16_t*, size_t frames) { return frames; });
  retro_set_input_poll([] {});
  retro_set_input_state(InputState);
  retro_init();
  // Eight minutes of menu at most to replay, not the day a real load may: under the sanitizers
  // a day's replay would take most of a minute, and the fuzzer's time goes to the checks.
  CoreGame::SetReplayFrameLimit(30'000);
  if (!retro_load_game(nullptr)) Fail("the core does not start without content");
  retro_run();
  start = Save();
  if (start.empty()) Fail("the core saves no state at its first frame");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  BackToTheStart();
  TryLoad(data, size);
  std::vector<uint8_t> sealed(data, data + size);
  CoreGame::Seal(sealed.data(), sealed.size());
  if (sealed != std::vector<uint8_t>(data, data + size)) {
    BackToTheStart();
    TryLoad(sealed.data(), sealed.size());
  }
  return 0;
}
