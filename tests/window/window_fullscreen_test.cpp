// Alt+Enter in the game's window on a bare X server, with no window manager to resize it:
// full screen and back again leaves the window showing the game's picture at its scale, as
// it did before. The window's picture is read back from the X server. Skipped where Xvfb or
// xdotool is missing.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/brakkel_run.h"
#include "tests/window/xvfb_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int SCALE = 2;
constexpr int WINDOW_WIDTH = SCALE * 320;
constexpr int WINDOW_HEIGHT = SCALE * 240;

struct WindowImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // three bytes a pixel, row after row

  uint32_t At(int x, int y) const {
    const size_t i = 3 * (static_cast<size_t>(y) * width + x);
    return uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2];
  }
};

// A binary PPM as window_image writes it; an empty image when the file is not one.
WindowImage ParsePpm(const std::string& bytes) {
  std::istringstream in(bytes);
  std::string magic;
  int width = 0, height = 0, maximum = 0;
  in >> magic >> width >> height >> maximum;
  in.get();  // the one white space before the pixels
  WindowImage image;
  const size_t size = 3 * static_cast<size_t>(width > 0 ? width : 0) * (height > 0 ? height : 0);
  if (magic != "P6" || maximum != 255 || !in || bytes.size() - in.tellg() != size) return image;
  image.width = width;
  image.height = height;
  image.rgb.assign(bytes.end() - static_cast<std::ptrdiff_t>(size), bytes.end());
  return image;
}

// For a failure message: the size, and how many pixels differ from the expected image.
std::string Compared(const WindowImage& seen, const WindowImage& expected) {
  std::ostringstream out;
  out << "a window image of " << seen.width << " x " << seen.height;
  if (seen.width == expected.width && seen.height == expected.height) {
    int differing = 0;
    for (int y = 0; y < seen.height; ++y) {
      for (int x = 0; x < seen.width; ++x) differing += seen.At(x, y) != expected.At(x, y);
    }
    out << ", " << differing << " of its pixels unlike the picture before Alt+Enter";
  }
  return out.str();
}

// Whether every SCALE x SCALE block is one colour, and the picture more than one.
bool DrawnAtScale(const WindowImage& image) {
  bool oneColour = true;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.At(x, y) != image.At(x - x % SCALE, y - y % SCALE)) return false;
      oneColour = oneColour && image.At(x, y) == image.At(0, 0);
    }
  }
  return !oneColour;
}

class FullScreenUnderXvfb : public WindowUnderXvfb {
 protected:
  WindowImage Read() {
    const fs::path file = folder_ / "window.ppm";
    fs::remove(file);
    if (RunCommand({WINDOW_IMAGE_PATH, window_, file.string()}, display_) != 0) return {};
    return ParsePpm(ReadFile(file));
  }
};

TEST_F(FullScreenUnderXvfb, AltEnterTwiceGivesTheWindowBackItsPictureAtItsScale) {
  BrakkelRunFolder run;
  const fs::path recording = folder_ / "recording.txt";
  Child game({BRAKKEL_EXECUTABLE, "--scale", std::to_string(SCALE), "--data", run.data().string(),
              "--record", recording.string()},
             display_, folder_ / "out.txt");
  ASSERT_GT(game.Pid(), 0);
  ASSERT_TRUE(FocusBrakkelWindow(game));
  // The title menu stands still once it is drawn: two reads alike, of a picture at its scale.
  WindowImage title, last;
  ASSERT_TRUE(WaitFor(
      "the title menu to stand still in the window (two reads alike, " +
          std::to_string(WINDOW_WIDTH) + " x " + std::to_string(WINDOW_HEIGHT) +
          ", every pixel of the game's picture drawn as a " + std::to_string(SCALE) + " x " +
          std::to_string(SCALE) + " block)",
      game, 15s,
      [&] {
        title = last;
        last = Read();
        return last.width == WINDOW_WIDTH && last.height == WINDOW_HEIGHT &&
               last.rgb == title.rgb && DrawnAtScale(last);
      },
      [&] { return Compared(last, title) + (DrawnAtScale(last) ? "" : ", not drawn at scale"); }));

  // The host takes Alt+Enter in the same batch of events as the Alt's release, which the
  // game's keyboard then takes and the recording shows.
  ASSERT_TRUE(TapAndWaitUntilTaken(game, "alt+Return", "Alt", recording));
  ASSERT_TRUE(TapAndWaitUntilTaken(game, "alt+Return", "Alt", recording));
  WindowImage back;
  EXPECT_TRUE(WaitFor(
      "the window to show the title menu again as it did before Alt+Enter", game, 10s,
      [&] {
        back = Read();
        return back.width == title.width && back.height == title.height && back.rgb == title.rgb;
      },
      [&] { return Compared(back, title); }));
}

}  // namespace
