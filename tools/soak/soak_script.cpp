// soak_script: writes a script of seeded random key input for a long headless run, through
// the menus, the setup, play, lost balls, game overs and the brightness keys.
//   soak_script SEED FRAMES > script.txt
// FRAMES is the length in frames' worth of logical time (59.71 frames a second). The same
// seed gives the same script.
//
// Quit is kept out of reach: every menu starts on its first item and wraps round, Up is never
// pressed, and Down is pressed only in quick runs of 0, 1, 2, 3 or 6 that end with Enter or
// Space. In the title menu (Quit is its fifth item) those choose Start, Setup, How to play,
// About and Setup again; in the setup menu six Downs reach Back. Only a game over shown in
// the middle of a run of Downs could leave the title menu's highlight on Quit; the six are
// led by Esc and a pause against that, so a run ends early only rarely, and says so.
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <random>

namespace {

constexpr double FRAMES_PER_SECOND = 59.713;  // 800 x 527 dots at 25.175 MHz
// Taps stay shorter than the keyboard's 500 ms repeat delay, so one tap is one keystroke.
constexpr int MAX_TAP_MS = 400;
// The Downs before a choice: Start (the most often, so that games are played), Setup,
// How to play, About, and six for Back in the setup menu.
constexpr int MENU_DOWNS[] = {0, 0, 0, 0, 1, 1, 2, 3, 6, 6};
constexpr int TITLE_ITEMS = 5;
constexpr int64_t ESC_PAUSE_MS = 1200;

enum class Action { Steer, Choose, Esc, Darker, Brighter, Letter, Idle };

struct Weighted {
  Action action;
  int weight;
};

// Steering most of the time, as a player does; enough Enter to start games and answer the
// messages, enough Esc to come back to the title menu.
constexpr Weighted ACTIONS[] = {
    {Action::Steer, 40},   {Action::Choose, 20}, {Action::Esc, 3},  {Action::Darker, 5},
    {Action::Brighter, 5}, {Action::Letter, 6},  {Action::Idle, 6},
};

constexpr const char* LETTERS[] = {"A", "B", "Z", "0", "9", "F1", "F10"};

class Generator {
 public:
  explicit Generator(uint64_t seed) : seed_(seed), random_(seed) {}

  void Write(int64_t endMs) {
    std::printf("# soak_script %" PRIu64 ": seeded random keys\n# start 43200.00\n", seed_);
    while (ms_ < endMs) Step();
    std::printf("%" PRId64 " quit\n", ms_);
  }

 private:
  uint64_t Below(uint64_t n) { return random_() % n; }
  int64_t Between(int64_t low, int64_t high) {
    return low + static_cast<int64_t>(Below(static_cast<uint64_t>(high - low + 1)));
  }

  Action Choose() {
    int total = 0;
    for (const Weighted& w : ACTIONS) total += w.weight;
    int pick = static_cast<int>(Below(static_cast<uint64_t>(total)));
    for (const Weighted& w : ACTIONS) {
      if (pick < w.weight) return w.action;
      pick -= w.weight;
    }
    return Action::Idle;
  }

  void Tap(const char* key, int64_t holdMs) {
    std::printf("%" PRId64 " down %s\n%" PRId64 " up %s\n", ms_, key, ms_ + holdMs, key);
    ms_ += holdMs;
  }

  void Step() {
    ms_ += Between(10, 300);
    switch (Choose()) {
      case Action::Steer: {
        // Held as long as a player steers; the keyboard's own repeats do nothing in play.
        const char* key = Below(2) ? "Left" : "Right";
        std::printf("%" PRId64 " down %s\n", ms_, key);
        ms_ += Between(30, 1500);
        std::printf("%" PRId64 " up %s\n", ms_, key);
        break;
      }
      case Action::Choose: {
        const int downs = MENU_DOWNS[Below(std::size(MENU_DOWNS))];
        if (downs >= TITLE_ITEMS) {
          // Esc first: from play it opens the title menu before the Downs come, so that a ball
          // lost meanwhile cannot send a game over into the middle of the run of Downs. The
          // pause lets a message's half-second mark pass, so the first Down ends any message.
          Tap("Esc", Between(20, 60));
          ms_ += ESC_PAUSE_MS;
        }
        for (int i = 0; i < downs; ++i) {
          Tap("Down", Between(20, 60));
          ms_ += Between(20, 60);
        }
        Tap(Below(5) ? "Enter" : "Space", Between(20, MAX_TAP_MS));
        break;
      }
      case Action::Esc: Tap("Esc", Between(20, MAX_TAP_MS)); break;
      case Action::Darker: Tap("F11", Between(15, 200)); break;
      case Action::Brighter: Tap("F12", Between(15, 200)); break;
      case Action::Letter: Tap(LETTERS[Below(std::size(LETTERS))], Between(20, MAX_TAP_MS)); break;
      case Action::Idle: ms_ += Between(100, 4000); break;
    }
  }

  uint64_t seed_;
  std::mt19937_64 random_;
  int64_t ms_ = 500;
};

bool ParseWhole(const char* text, uint64_t& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtoull(text, &end, 10);
  return errno == 0 && end != text && *end == '\0' && text[0] != '-';
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t seed = 0, frames = 0;
  if (argc != 3 || !ParseWhole(argv[1], seed) || !ParseWhole(argv[2], frames) || frames == 0 ||
      frames > 400'000'000) {
    std::fprintf(stderr, "usage: soak_script SEED FRAMES > script.txt  (FRAMES 1 to 400000000)\n");
    return 2;
  }
  Generator generator(seed);
  generator.Write(static_cast<int64_t>(static_cast<double>(frames) * 1000.0 / FRAMES_PER_SECOND));
  return 0;
}
