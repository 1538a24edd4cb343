// The game in its window as a new user starts it, under the Xvfb fixture's 1280 x 1024 screen:
// --scale larger than the screen opens the largest whole multiple that fits, and the game says
// so on standard error (a scale that fits is taken as it is, silently); started in the
// repository's root it plays with the build's files and writes nothing there.
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "tests/support/brakkel_run.h"
#include "tests/support/run_folder_state.h"
#include "tests/window/xvfb_session.h"

namespace {

using namespace std::chrono_literals;

// The game's own lines in what it wrote to standard error (a sanitizer build adds its own).
std::string GameLines(const std::string& err) {
  std::string lines;
  for (size_t at = 0; at < err.size();) {
    const size_t end = std::min(err.find('\n', at), err.size());
    if (err.compare(at, 8, "brakkel:") == 0) lines += err.substr(at, end - at) + "\n";
    at = end + 1;
  }
  return lines;
}

class FirstWindow : public WindowUnderXvfb {
 protected:
  // The size of the game's window, "W x H".
  std::string WindowSize() {
    const std::filesystem::path out = folder_ / "geometry";
    Child geometry({"xdotool", "getwindowgeometry", "--shell", window_}, display_, out);
    const int code = geometry.Wait(5s);
    const std::string shell = ReadFile(out);
    if (code != 0) return "(" + geometry.Outcome() + ": " + shell + ")";
    const auto value = [&shell](const std::string& name) {
      const size_t at = shell.find(name + "=");
      if (at == std::string::npos) return std::string("?");
      const size_t from = at + name.size() + 1;
      return shell.substr(from, shell.find('\n', from) - from);
    };
    return value("WIDTH") + " x " + value("HEIGHT");
  }
};

TEST_F(FirstWindow, AScaleTooLargeOpensTheLargestWholeMultipleThatFits) {
  struct Case {
    const char* scale;
    const char* size;
    const char* says;  // on standard error ("" for nothing)
  };
  const Case cases[] = {
      {"16", "1280 x 960",
       "brakkel: --scale 16 does not fit the screen (1280 x 1024); the window opens at scale 4 "
       "(1280 x 960)\n"},
      {"5", "1280 x 960",
       "brakkel: --scale 5 does not fit the screen (1280 x 1024); the window opens at scale 4 "
       "(1280 x 960)\n"},
      {"4", "1280 x 960", ""},
      {"2", "640 x 480", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("--scale ") + c.scale);
    const std::string err = (folder_ / "err.txt").string();
    Child game({"sh", "-c",
                std::string("exec '" BRAKKEL_EXECUTABLE "' --scale ") + c.scale +
                    " --data '" BRAKKEL_GAME_DIR "' 2>'" + err + "'"},
               display_, folder_ / "out.txt");
    ASSERT_TRUE(FocusBrakkelWindow(game)) << "the game said: " << ReadFile(err);
    EXPECT_EQ(WindowSize(), c.size);
    ASSERT_EQ(kill(game.Pid(), SIGTERM), 0);
    EXPECT_EQ(game.Wait(10s), 0) << "waited 10 s for the game to end on SIGTERM: "
                                 << game.Outcome();
    EXPECT_EQ(GameLines(ReadFile(err)), c.says);
  }
}

TEST_F(FirstWindow, StartedInTheRepositoryRootItWritesNothingThere) {
  const FolderState before = StateOf(BRAKKEL_SOURCE_DIR);
  const std::string err = (folder_ / "err.txt").string();
  Child game({"sh", "-c",
              "cd '" BRAKKEL_SOURCE_DIR "' && exec '" BRAKKEL_EXECUTABLE "' --scale 1 2>'" + err +
                  "'"},
             display_, folder_ / "out.txt");
  ASSERT_TRUE(FocusBrakkelWindow(game)) << "the game said: " << ReadFile(err);
  ASSERT_EQ(kill(game.Pid(), SIGTERM), 0);
  EXPECT_EQ(game.Wait(10s), 0) << "waited 10 s for the game to end on SIGTERM: "
                               << game.Outcome();
  EXPECT_EQ(GameLines(ReadFile(err)), "");
  EXPECT_EQ(ReadFile(folder_ / "out.txt"), std::string(CREDIT_LINE) + "\n");
  EXPECT_EQ(Differences(before, StateOf(BRAKKEL_SOURCE_DIR)), "");
}

}  // namespace
