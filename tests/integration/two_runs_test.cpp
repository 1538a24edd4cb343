// Two runs of the same script in one process: every run starts from the same machine and the
// same program-wide state, so the second run's trace and screenshots are the first one's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "game/frame_trace.h"
#include "game/program_entry.h"
#include "hosts/common/script.h"
#include "hosts/headless/headless_host.h"
#include "tests/support/brakkel_run.h"

namespace {

namespace fs = std::filesystem;

// A game that leaves its marks on the state: settings changed in the setup menu, a level
// played with the pad turning both ways, a shot in the title and one in play, both in the
// folder the runs play in.
std::string ScriptFor(const std::string& run) {
  std::ostringstream script;
  script << "# start 43210.50\n"
         << "1000 shot title-" << run << ".png\n"
         << "1500 down Down\n1540 up Down\n"    // Setup
         << "1600 down Enter\n1640 up Enter\n"  // into the setup menu
         << "1800 down Enter\n1840 up Enter\n"  // its first item
         << "2000 down Down\n2040 up Down\n"
         << "2100 down Enter\n2140 up Enter\n"  // a value of its submenu
         << "2500 down Up\n2540 up Up\n"        // Back
         << "2600 down Enter\n2640 up Enter\n";
  for (int t = 3000; t < 11000; t += 2000) {
    script << t << " down Space\n" << t + 40 << " up Space\n";
    script << t + 100 << " down Right\n" << t + 900 << " up Right\n";
    script << t + 1000 << " down Left\n" << t + 1800 << " up Left\n";
  }
  script << "11400 shot play-" << run << ".png\n"
         << "11500 quit\n";
  return script.str();
}

int RunOnce(const BrakkelRunFolder& folder, const std::string& run) {
  std::istringstream text(ScriptFor(run));
  Script script;
  std::string error;
  if (!ParseScript(text, script, error)) {
    ADD_FAILURE() << "the script is refused: " << error;
    return -1;
  }
  if (!OpenFrameTrace((folder.folder() / ("run-" + run + ".trace")).string(), error)) {
    ADD_FAILURE() << "cannot write the trace: " << error;
    return -1;
  }
  const int code = RunHeadlessHost(script, RunProgram);
  CloseFrameTrace();
  return code;
}

TEST(TwoRunsInOneProcess, GiveTheSameTraceAndScreenshots) {
  BrakkelRunFolder folder;
  char* previous = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(folder.data().c_str()), 0);
  const int first = RunOnce(folder, "1");
  const int second = RunOnce(folder, "2");
  ASSERT_EQ(chdir(previous), 0);
  free(previous);

  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
  const std::string trace = folder.Read("run-1.trace");
  EXPECT_GT(std::count(trace.begin(), trace.end(), '\n'), 100) << "a level was played";
  EXPECT_EQ(folder.Read("run-2.trace"), trace) << "the traces differ";
  for (const char* shot : {"title", "play"}) {
    SCOPED_TRACE(shot);
    const std::string one = folder.Read(fs::path("data") / (std::string(shot) + "-1.png"));
    EXPECT_FALSE(one.empty());
    EXPECT_EQ(folder.Read(fs::path("data") / (std::string(shot) + "-2.png")), one);
  }
}

}  // namespace
