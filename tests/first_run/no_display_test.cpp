// With no display the window cannot open: the game says so, suggests --headless and exits 1
// at once, instead of running unseen on a video driver that draws nowhere. A script that
// cannot be read is refused before any of that.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/brakkel_run.h"
#include "tests/support/run_folder_state.h"
#include "tests/support/waits.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

struct Ended {
  int code = -1;  // -1: still running at the deadline (then killed) or killed by a signal
  std::chrono::milliseconds after{};
};

// brakkel in the run folder with no display in its environment, the extra variables added,
// its output in out.txt and err.txt; waited for until the deadline, then killed.
Ended RunWithoutDisplay(const BrakkelRunFolder& run, const std::vector<std::string>& arguments,
                        const std::vector<std::string>& extraEnvironment,
                        std::chrono::milliseconds deadline) {
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "SDL_VIDEODRIVER") {
      environment.push_back(entry);
    }
  }
  environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
  std::vector<char*> argv{const_cast<char*>(BRAKKEL_EXECUTABLE)};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  const auto start = std::chrono::steady_clock::now();
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    // It dies with the test, should the test be ended first.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
    if (chdir(run.folder().c_str()) != 0) _exit(127);
    const int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    execve(BRAKKEL_EXECUTABLE, argv.data(), envp.data());
    _exit(127);
  }
  Ended ended;
  int status = 0;
  if (!ReapBy(pid, start + deadline, status)) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    ended.after = deadline;
    return ended;
  }
  ended.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  ended.after = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  return ended;
}

TEST(NoDisplay, TheGameSaysSoAndExitsOneAtOnce) {
  struct Case {
    const char* what;
    std::vector<std::string> environment;
  };
  const Case cases[] = {
      {"no display and no driver asked for", {}},
      {"the X driver asked for by SDL_VIDEODRIVER", {"SDL_VIDEODRIVER=x11"}},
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
