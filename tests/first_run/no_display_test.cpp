// With no display the window cannot open: the game says so, suggests --headless and exits 1
// at once, instead of running unseen on a video driver that draws nowhere. A script that
// cannot be read is refused before any of that.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "tests/support/brakkel_run.h"
#include "tests/support/run_folder_state.h"

namespace {

using namespace std::chrono_literals;

struct Ended {
  int code = -1;  // -1: still running at the deadline (then ended) or killed by a signal
  std::chrono::milliseconds after{};
};

// brakkel in the run folder with no display in its environment, the extra variables added,
// its output in out.txt and err.txt; waited for until the deadline, then ended.
Ended RunWithoutDisplay(BrakkelRunFolder& run, const std::vector<std::string>& arguments,
                        const std::map<std::string, std::string>& extraEnvironment,
                        std::chrono::milliseconds deadline) {
  const auto start = std::chrono::steady_clock::now();
  Ended ended;
  if (run.Start(arguments, extraEnvironment, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) < 0) {
    return ended;
  }
  ended.code = run.Wait(deadline);
  ended.after = std::min(deadline, std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now() - start));
  return ended;
}

TEST(NoDisplay, TheGameSaysSoAndExitsOneAtOnce) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> environment;
  };
  const Case cases[] = {
      {"no display and no driver asked for", {}},
      {"the X driver asked for by SDL_VIDEODRIVER", {{"SDL_VIDEODRIVER", "x11"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BrakkelRunFolder run;
    const FolderState before = StateOf(run.data());
    const Ended ended = RunWithoutDisplay(run, {"--data", "data"}, c.environment, 1000ms);
    const std::string err = run.Read("err.txt");
    ASSERT_EQ(ended.code, 1) << "waited 1 s for the exit; after " << ended.after.count()
                             << " ms the game had not ended (it plays where nobody sees it)"
                             << "; it said: " << err;
    EXPECT_NE(err.find("no display to open a window on"), std::string::npos) << err;
    EXPECT_NE(err.find("--headless"), std::string::npos) << err;
    EXPECT_EQ(run.Read("out.txt"), "") << "the game never started";
    EXPECT_EQ(Differences(before, StateOf(run.data())), "");
  }
}

TEST(NoDisplay, AScriptThatCannotBeReadIsRefusedFirst) {
  BrakkelRunFolder run;
  run.Write("bad.txt", "100 down Enter\n200 down Enter\n");
  struct Case {
    const char* arguments;
    const char* message;
  };
  const Case cases[] = {
      {"missing.txt", "cannot read the script"},
      {"bad.txt", "line 2: Enter is already down"},
      {"data", "the script could not be read"},  // a folder
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Ended ended = RunWithoutDisplay(run, {"--script", c.arguments, "--data", "data"}, {},
                                          5'000ms);
    const std::string err = run.Read("err.txt");
    EXPECT_EQ(ended.code, 2) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(err.find("display"), std::string::npos) << "refused before the window: " << err;
  }
}

}  // namespace
