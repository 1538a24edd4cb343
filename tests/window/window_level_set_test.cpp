// A level set in the window under Xvfb: --levels and --level play there as headless, the
// same trace and shots from the same script. Skipped where Xvfb or xdotool is missing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/support/brakkel_run.h"
#include "tests/support/programs_and_files.h"
#include "tests/window/window_test_reading.h"
#include "tests/window/xvfb_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Level 2's message answered, the pad turned, a shot of play; @ stands for the shots' folder.
constexpr const char* SET_SCRIPT =
    "# start 43200.00\n"
    "400 shot @message.png\n"
    "600 down Space\n"
    "650 up Space\n"
    "800 down Left\n"
    "1400 up Left\n"
    "1600 shot @play.png\n"
    "1800 quit\n";

// Fills in the folder for each @ of a script: "@play.png" becomes "window/play.png" with
// "window/", and "play.png" with an empty folder. The search resumes where the folder was put in,
// so the folder itself must hold no @, or the loop would not end.
std::string WithShotFolder(std::string script, const std::string& folder) {
  for (size_t at = script.find('@'); at != std::string::npos; at = script.find('@', at)) {
    script.replace(at, 1, folder);
  }
  return script;
}

TEST_F(WindowUnderXvfb, ALevelSetPlaysAsHeadless) {
  BrakkelRunFolder run;
  std::string set = "Brakkel level set\n";
  for (const char* level : {"Level: Upper\n1.1.1.1.1.1.1.\n", "Level: Lower\n..............\n"}) {
    set += level;
    // Each level's text brings its own first row; the loop adds rows 2 to 17, each 14 cells wide,
    // with bricks in the last alone. The two levels thus differ in their first row.
    for (int row = 2; row <= 17; ++row) set += row == 17 ? "22.33.44.11..2\n" : "..............\n";
  }
  run.Write("two.brakkel", set);
  // The two runs share one folder, so the window's shots go into a subfolder and the headless ones
  // stay beside the scripts, neither overwriting the other.
  fs::create_directory(run.folder() / "window");
  run.Write("window.txt", WithShotFolder(SET_SCRIPT, "window/"));
  run.Write("headless.txt", WithShotFolder(SET_SCRIPT, ""));
  ASSERT_EQ(run.Run("--headless --script headless.txt --data data --levels two.brakkel "
                    "--level 2 --trace headless.trace"),
            0)
      << run.err();

  const fs::path windowTrace = run.folder() / "window.trace";
  Child game({BRAKKEL_EXECUTABLE, "--scale", "1", "--script", "window.txt", "--data", "data",
              "--levels", "two.brakkel", "--level", "2", "--trace", windowTrace.string()},
             display_, run.folder() / "window.out", run.folder());
  ASSERT_GT(game.Pid(), 0);
  // The script quits at 1800 ms; the rest of the 20 s is slack for a slow start.
  ASSERT_EQ(game.Wait(20s), 0) << "the game did not end at the script's quit: " << game.Outcome()
                               << "\n" << ReadFile(run.folder() / "window.out");
  const std::string trace = run.Read("headless.trace");
  // These checks come before the comparison because two traces without play, or both from level 1,
  // would also be equal.
  EXPECT_GT(TracedFrames(run.folder() / "headless.trace"), 20) << "hardly any frames were played";
  EXPECT_NE(trace.find("f=1 t="), std::string::npos);
  EXPECT_NE(trace.find(" lvl=2 "), std::string::npos) << "the run did not start at level 2";
  EXPECT_EQ(ReadFile(windowTrace), trace) << "the window's frames differ from headless";
  for (const char* shot : {"message.png", "play.png"}) {
    // Only the headless shot is checked as a PNG: equal bytes then make the window's one whole
    // too.
    ASSERT_TRUE(IsWholePng(run.folder() / shot)) << shot;
    EXPECT_EQ(run.Read(fs::path("window") / shot), run.Read(shot)) << shot << " differs";
  }
}

}  // namespace
