// Every screen of the game in one headless run: the title menu, setup and its six submenus,
// help, about, a level start, a lost ball, a game over back to the title and Quit with the
// credit line. The shots are kept for a person to look at (BRAKKEL_KEEP_SHOTS=DIR).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/brakkel_run.h"

namespace fs = std::filesystem;

namespace {

class ScriptWriter {
 public:
  void Key(const char* name) {
    Line(t_, std::string("down ") + name);
    Line(t_ + 40, std::string("up ") + name);
    t_ += 150;
  }
  void Keys(const char* name, int count) {
    for (int i = 0; i < count; ++i) Key(name);
  }
  void Shot(const std::string& name) {
    t_ += 200;
    ShotAt(t_, name);
    t_ += 50;
  }
  void ShotAt(int ms, const std::string& name) { Line(ms, "shot " + name); }
  void At(int ms) { t_ = ms; }
  int Now() const { return t_; }
  void Quit() { Line(t_ + 2000, "quit"); }
  // The lines sorted by time, as a script must be.
  std::string Text() const {
    std::vector<std::pair<int, std::string>> sorted = lines_;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string text;
    for (const auto& [ms, line] : sorted) text += std::to_string(ms) + " " + line + "\n";
    return text;
  }

 private:
  void Line(int ms, const std::string& line) { lines_.emplace_back(ms, line); }
  std::vector<std::pair<int, std::string>> lines_;
  int t_ = 1000;
};

struct Submenu {
  const char* shot;
  int setupItem;  // 1-based
  int itemCount;  // the last item is Cancel
};

const Submenu SUBMENUS[] = {{"gamma.png", 1, 5},    {"lives.png", 2, 4},
                            {"padspeed.png", 3, 6}, {"blockrand.png", 4, 6},
                            {"wallrand.png", 5, 6}, {"padround.png", 6, 6}};

// When the shots of play, of a lost-ball message and of the game over are taken. A first run
// without them finds these times in its trace; shots do not change the game, so a second run
// with them plays the same game.
struct PlayShots {
  int playMs = 0;
  int lostBallMs = 0;
  int gameOverMs = 0;
};

constexpr int LAST_PRESS_MS = 240000;

std::string ScreensScript(const PlayShots* shots) {
  ScriptWriter s;
  s.Shot("title.png");
  s.Key("Down");
  s.Key("Enter");
  s.Shot("setup.png");
  for (const Submenu& menu : SUBMENUS) {
    s.Keys("Down", menu.setupItem - 1);
    s.Key("Enter");
    s.Shot(menu.shot);
    s.Keys("Down", menu.itemCount - 1);
    s.Key("Enter");  // Cancel: back to setup, its first item highlighted
  }
  s.Keys("Down", 6);
  s.Key("Enter");  // Back
  s.Keys("Down", 2);
  s.Key("Enter");
  s.Shot("help.png");
  s.Key("A");
  s.Keys("Down", 3);
  s.Key("Enter");
  s.Shot("about.png");
  s.Key("A");
  s.Key("Enter");  // Start Game
  s.Shot("levelstart.png");
  // A letter ends every message and does nothing in play or in the title menu; the pad stays
  // where each level start puts it until the last ball is lost.
  const int lastPress = shots ? shots->gameOverMs - 1000 : LAST_PRESS_MS;
  for (s.At(s.Now() + 700); s.Now() < lastPress; s.At(s.Now() + 850)) s.Key("A");
  if (shots) {
    s.ShotAt(shots->playMs, "play.png");
    s.ShotAt(shots->lostBallMs, "lostball.png");
    s.At(shots->gameOverMs);
    s.Shot("gameover.png");
    s.Keys("Down", 4);
    s.Key("Enter");  // Quit
    s.Quit();
  }
  return s.Text();
}

// The 256 palette entries of an indexed PNG, from its PLTE chunk.
std::vector<uint8_t> PngPalette(const std::string& png) {
  const size_t at = png.find("PLTE");
  if (at == std::string::npos || at < 4) return {};
  const size_t length = (size_t(uint8_t(png[at - 4])) << 24) | (uint8_t(png[at - 3]) << 16) |
                        (uint8_t(png[at - 2]) << 8) | uint8_t(png[at - 1]);
  if (at + 4 + length > png.size()) return {};
  return std::vector<uint8_t>(png.begin() + at + 4, png.begin() + at + 4 + length);
}

std::vector<uint8_t> Entry(const std::vector<uint8_t>& palette, int index) {
  return {palette[3 * index], palette[3 * index + 1], palette[3 * index + 2]};
}

// The runs are made once in a test program, by its first test. Not in SetUpTestSuite: the
// framework skips the tests after a failure there, and ctest counts them skipped, not failed.
class EveryScreen : public ::testing::Test {
 protected:
  static void Play() {
    run = new BrakkelRunFolder;
    run->Write("find.txt", ScreensScript(nullptr));
    run->Run("--headless --script find.txt --data data --trace find.trace");
    const std::vector<TraceFrame> found = ParseTrace(run->Read("find.trace"));
    PlayShots shots;
    for (size_t i = 1; i < found.size(); ++i) {
      const int before = std::stoi(found[i - 1].at("t"));
      if (i == 10) shots.playMs = before;
      if (found[i].at("lives") != found[i - 1].at("lives") && shots.lostBallMs == 0) {
        shots.lostBallMs = before + 100;  // the message waits past its half-second mark
      }
    }
    if (!found.empty()) shots.gameOverMs = std::stoi(found.back().at("t")) + 2000;
    if (shots.lostBallMs == 0 || shots.gameOverMs > LAST_PRESS_MS) return;
    run->Write("screens.txt", ScreensScript(&shots));
    exitCode = run->Run("--headless --script screens.txt --data data --trace screens.trace");
    if (const char* keep = std::getenv("BRAKKEL_KEEP_SHOTS")) {
      fs::create_directories(keep);
      for (const auto& entry : fs::directory_iterator(run->folder())) {
        if (entry.path().extension() == ".png") {
          fs::copy_file(entry.path(), fs::path(keep) / entry.path().filename(),
                        fs::copy_options::overwrite_existing);
        }
      }
    }
  }
  static void TearDownTestSuite() {
    delete run;
    run = nullptr;
  }
  void SetUp() override {
    if (run == nullptr) Play();
    ASSERT_TRUE(run->Exists("screens.trace"))
        << "the first run lost no ball or ended no game:\n" << run->err();
  }
  static BrakkelRunFolder* run;
  static int exitCode;
};

BrakkelRunFolder* EveryScreen::run = nullptr;
int EveryScreen::exitCode = -1;

TEST_F(EveryScreen, QuitPrintsTheCreditLineAndEndsWithExitCodeZero) {
  EXPECT_EQ(exitCode, 0) << run->err();
  EXPECT_EQ(run->out(), "Thanks for playing Brakkel v1.2, By Tolvane.\n");
  EXPECT_EQ(run->err().find("nobody will press"), std::string::npos)
      << "the run ended at Quit, not idle: " << run->err();
}

TEST_F(EveryScreen, EachScreenIsItsOwnPicture) {
  std::vector<std::string> names = {"title.png",      "setup.png",    "help.png", "about.png",
                                    "levelstart.png", "lostball.png", "play.png"};
  for (const Submenu& menu : SUBMENUS) names.push_back(menu.shot);
  std::set<std::string> pictures;
  for (const std::string& name : names) {
    const std::string png = run->Read(name);
    ASSERT_FALSE(png.empty()) << name;
    EXPECT_TRUE(pictures.insert(png).second) << name << " shows the same as another screen";
  }
}

TEST_F(EveryScreen, AGameOverGoesBackToTheTitleMenuAsItWasAtTheStart) {
  // "Start Game" highlighted over a fresh title picture: the very picture of the first title.
  EXPECT_EQ(run->Read("gameover.png"), run->Read("title.png"));
  const std::vector<TraceFrame> frames = ParseTrace(run->Read("screens.trace"));
  ASSERT_FALSE(frames.empty());
  std::vector<std::string> lives = {frames.front().at("lives")};
  for (const TraceFrame& frame : frames) {
    if (frame.at("lives") != lives.back()) lives.push_back(frame.at("lives"));
  }
  EXPECT_EQ(lives, (std::vector<std::string>{"5", "4", "3", "2", "1"}));
}

TEST_F(EveryScreen, MessagesShowTheFixedMessageColoursOverTheDimmedPlayPalette) {
  const std::vector<uint8_t> play = PngPalette(run->Read("play.png"));
  ASSERT_EQ(play.size(), 768u);
  const auto brightness = [](const std::vector<uint8_t>& palette) {
    long sum = 0;
    for (int k = 4; k < 256; ++k) sum += palette[3 * k] + palette[3 * k + 1] + palette[3 * k + 2];
    return sum;
  };
  for (const char* name : {"levelstart.png", "lostball.png"}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> palette = PngPalette(run->Read(name));
    ASSERT_EQ(palette.size(), 768u);
    // (20, 20, 57) and (50, 5, 5) in the DAC, each c written as (c * 255 + 31) / 63.
    EXPECT_EQ(Entry(palette, 1), (std::vector<uint8_t>{81, 81, 231}));
    EXPECT_EQ(Entry(palette, 3), (std::vector<uint8_t>{202, 20, 20}));
    // Every other colour at 0.7 of its brightness in play, give or take the rounding.
    EXPECT_NEAR(double(brightness(palette)) / double(brightness(play)), 0.7, 0.02);
  }
}

}  // namespace
