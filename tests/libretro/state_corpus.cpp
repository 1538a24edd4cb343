// Writes real saved states of the core into a folder, one file a moment: the title menu at the
// start, play, the title menu from play, the level's message, and the title menu after a game
// over; and with a level set as content, its first level's message and play. They seed the
// state fuzzer: libretro_state_corpus fuzz/corpus/state
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "game/frame_loop.h"
#include "game/game_state.h"
#include "tests/libretro/core_session.h"
#include "tests/libretro/test_frontend.h"
#include "tests/libretro/test_sets.h"
#include "tests/support/scratch_folder.h"

namespace {

// Into play: Start Game, then a key once the level's message has waited its half second.
const std::vector<SessionKey> INTO_PLAY = {
    {20, "A", true}, {22, "A", false}, {120, "B", true}, {122, "B", false}};
constexpr int FIRST_FRAME_OF_PLAY = 124;

bool Write(const std::string& folder, const char* name, const std::vector<uint8_t>& state) {
  if (state.empty()) {
    std::fprintf(stderr, "libretro_state_corpus: the core saved no state at %s\n", name);
    return false;
  }
  const std::string path = folder + "/" + name;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(state.data()), static_cast<std::streamsize>(state.size()));
  if (!out.flush()) {
    std::fprintf(stderr, "libretro_state_corpus: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

// Plays on with the pad left alone until the last ball is lost (a key ends each lost-ball
// message); false if that takes longer than any game left alone does.
bool PlayToGameOver(TestFrontend& frontend) {
  for (int frame = 0; frame < 200000; ++frame) {
    if (!FrameLoopAwaitsRetrace() && frame % 40 == 0) {
      frontend.Tap(RETRO_DEVICE_ID_JOYPAD_B);
    } else {
      frontend.Run();
    }
    if (GameState.levelNumber == 0) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: libretro_state_corpus FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  TestFrontend frontend;
  if (!frontend.Load()) {
    std::fprintf(stderr, "libretro_state_corpus: the core does not start\n");
    return 1;
  }
  bool written = true;
  RunSession(frontend, {{30, "Down", true}, {31, "Down", false}}, 60, {});
  written &= Write(folder, "title", frontend.Save());

  frontend.Reset();
  RunSession(frontend, {{20, "A", true}, {22, "A", false}}, 60, {});
  written &= Write(folder, "level_message", frontend.Save());

  frontend.Reset();
  RunSession(frontend, INTO_PLAY, FIRST_FRAME_OF_PLAY + 30, {});
  frontend.Hold(RETRO_DEVICE_ID_JOYPAD_RIGHT, true);
  frontend.Run(5);
  written &= Write(folder, "play", frontend.Save());
  frontend.Hold(RETRO_DEVICE_ID_JOYPAD_RIGHT, false);
  frontend.Tap(RETRO_DEVICE_ID_JOYPAD_START);
  frontend.Run(20);
  frontend.Tap(RETRO_DEVICE_ID_JOYPAD_DOWN);
  written &= Write(folder, "menu_from_play", frontend.Save());
  frontend.Tap(RETRO_DEVICE_ID_JOYPAD_UP);
  frontend.Tap(RETRO_DEVICE_ID_JOYPAD_A);  // Continue Game
  if (!PlayToGameOver(frontend)) {
    std::fprintf(stderr, "libretro_state_corpus: no game over\n");
    return 1;
  }
  frontend.Run(30);
  written &= Write(folder, "after_game_over", frontend.Save());
  frontend.Unload();

  const ScratchFolder scratch("corpus");
  WriteFile(scratch / "two.brakkel", TwoLevelsText());
  if (!frontend.Load((scratch / "two.brakkel").c_str())) {
    std::fprintf(stderr, "libretro_state_corpus: the core refuses the set\n");
    return 1;
  }
  RunSession(frontend, {{20, "A", true}, {22, "A", false}}, 60, {});
  written &= Write(folder, "set_level_message", frontend.Save());
  frontend.Reset();
  RunSession(frontend, INTO_PLAY, FIRST_FRAME_OF_PLAY + 30, {});
  frontend.Hold(RETRO_DEVICE_ID_JOYPAD_LEFT, true);
  frontend.Run(5);
  written &= Write(folder, "set_play", frontend.Save());
  return written ? 0 : 1;
}
