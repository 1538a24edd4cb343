// Headless frames per second of a long scripted game, without the trace and with it, beside
// a lower bound measured in the same run: memcpy of the bytes a frame must move (the two
// page copies and the sprites' pixels). Usage: headless_fps GAME_DIR [SECONDS_OF_PLAY]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/frame_trace.h"
#include "game/program_entry.h"
#include "hosts/common/script.h"
#include "hosts/headless/headless_host.h"

namespace fs = std::filesystem;

namespace {

// Start Game, then every 2 s: Space (ends a message, or chooses Start Game again after a game
// over), the pad turned right, then left. The game plays on until the script's end.
std::string LongScript(int seconds) {
  std::string script = "# start 43200.00\n";
  for (int t = 1000; t < seconds * 1000; t += 2000) {
    script += std::to_string(t) + " down Space\n" + std::to_string(t + 40) + " up Space\n";
    script += std::to_string(t + 100) + " down Right\n" + std::to_string(t + 900) + " up Right\n";
    script += std::to_string(t + 1000) + " down Left\n" + std::to_string(t + 1800) + " up Left\n";
  }
  script += std::to_string(seconds * 1000 + 2000) + " quit\n";
  return script;
}

double SecondsOf(const Script& script) {
  const auto start = std::chrono::steady_clock::now();
  if (RunHeadlessHost(script, RunProgram) != 0) {
    std::fprintf(stderr, "headless_fps: the run failed\n");
    std::exit(1);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// memcpy of two 76800-byte pages and 49 sprites (38 blocks, 10 pad segments, the ball).
double LowerBoundFramesPerSecond() {
  std::vector<uint8_t> a(76800, 1), b(76800), c(76800);
  std::vector<uint8_t> sprite(240, 3), target(240 * 49);
  const int frames = 20000;
  const auto start = std::chrono::steady_clock::now();
  for (int f = 0; f < frames; ++f) {
    std::memcpy(b.data(), a.data(), a.size());
    std::memcpy(c.data(), b.data(), b.size());
    for (int s = 0; s < 49; ++s) std::memcpy(target.data() + 240 * s, sprite.data(), 240);
    asm volatile("" : : "r"(c.data()), "r"(target.data()) : "memory");
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return frames / seconds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: headless_fps GAME_DIR [SECONDS_OF_PLAY]\n");
    return 2;
  }
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 600;
  const fs::path scratch = fs::temp_directory_path() / ("brakkel-fps-" + std::to_string(getpid()));
  fs::create_directories(scratch);
  const fs::path trace = scratch / "long.trace";
  std::istringstream text(LongScript(seconds));
  Script script;
  std::string error;
  if (!ParseScript(text, script, error)) {
    std::fprintf(stderr, "headless_fps: the long script is refused: %s\n", error.c_str());
    return 2;
  }
  if (chdir(argv[1]) != 0) {
    std::fprintf(stderr, "headless_fps: cannot enter %s\n", argv[1]);
    return 2;
  }

  const double plain = SecondsOf(script);
  if (!OpenFrameTrace(trace.string(), error)) {
    std::fprintf(stderr, "headless_fps: %s\n", error.c_str());
    return 2;
  }
  const double traced = SecondsOf(script);
  CloseFrameTrace();

  long frames = 0;
  std::ifstream lines(trace);
  for (std::string line; std::getline(lines, line);) ++frames;
  fs::remove_all(scratch);

  const double bound = LowerBoundFramesPerSecond();
  std::printf("%d s of play, %ld frames\n", seconds, frames);
  std::printf("headless without trace: %8.0f frames/s (%.3f s)\n", frames / plain, plain);
  std::printf("headless with trace:    %8.0f frames/s (%.3f s)\n", frames / traced, traced);
  std::printf("memcpy lower bound:     %8.0f frames/s; without trace %.2f x the bound's time\n",
              bound, bound / (frames / plain));
  return 0;
}
