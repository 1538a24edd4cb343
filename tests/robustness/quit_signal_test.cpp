// SIGTERM and Ctrl+C (SIGINT) in a headless run, in the title menu, in a level's message
// wait, in a lost ball's message wait and in play: the game ends as Quit ends it, with the
// credit line and exit code 0, the trace and the recording complete, the files untouched.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/run_folder_state.h"
#include "tests/support/brakkel_run.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Far enough away that only the signal ends the run.
constexpr const char* FAR_QUIT = "100000000 quit\n";

// brakkel started in the run folder, its output in out.txt and err.txt there.
pid_t Start(const BrakkelRunFolder& run, const std::vector<std::string>& arguments) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (chdir(run.folder().c_str()) != 0) _exit(127);
  const int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(out, 1);
  dup2(err, 2);
  std::vector<char*> argv{const_cast<char*>(BRAKKEL_EXECUTABLE)};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(BRAKKEL_EXECUTABLE, argv.data());
  _exit(127);
}

// The exit code, or -1 (the process killed) when it has not ended within the limit.
int WaitFor(pid_t pid, std::chrono::seconds limit = 30s) {
  const auto until = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(10ms);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The logical ms of the recording's closing "ms quit" line (-1 if it has none).
long long RecordedEnd(const std::string& recording) {
  const size_t last = recording.rfind(" quit\n");
  if (last == std::string::npos) return -1;
  const size_t start = recording.rfind('\n', last);
  return std::stoll(recording.substr(start == std::string::npos ? 0 : start + 1));
}

struct Stage {
  const char* name;
  std::string script;
  bool framesPlayed;  // whether the trace has frames before the signal
};

// Enter taps every half second keep a game going: they start it, answer its messages and
// start the next game after a game over.
std::string KeepPlaying() {
  std::string script;
  for (long long ms = 1000; ms < 3'000'000; ms += 500) {
    script += std::to_string(ms) + " down Enter\n" + std::to_string(ms + 40) + " up Enter\n";
  }
  return script + FAR_QUIT;
}

class QuitSignal : public ::testing::TestWithParam<int> {
 protected:
  void Check(BrakkelRunFolder& run, const FolderState& before, int code) {
    EXPECT_EQ(code, 0) << run.Read("err.txt");
    EXPECT_NE(run.Read("out.txt").find(CREDIT_LINE), std::string::npos) << run.Read("out.txt");
    EXPECT_EQ(Differences(before, StateOf(run.data())), "");
    EXPECT_EQ(TraceFault(run.Read("trace.txt")), "");
  }
};

// A run that never draws a frame after its script's keys, or that draws frames and then
// waits for an answer to a lost ball: signalled after a wall-clock second.
TEST_P(QuitSignal, InTheTitleMenuOrAMessageWait) {
  const Stage stages[] = {
      {"title menu", FAR_QUIT, false},
      {"level message", std::string("1000 down Enter\n1050 up Enter\n") + FAR_QUIT, false},
      {"lost ball message",
       std::string("1000 down Enter\n1050 up Enter\n3000 down Enter\n3050 up Enter\n") + FAR_QUIT,
       true},
  };
  for (const Stage& stage : stages) {
    SCOPED_TRACE(stage.name);
    BrakkelRunFolder run;
    run.Write("play.txt", stage.script);
    const FolderState before = StateOf(run.data());
    const pid_t pid = Start(run, {"--headless", "--script", "play.txt", "--data", "data",
                                  "--trace", "trace.txt", "--record", "rec.txt"});
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(1s);
    ASSERT_EQ(kill(pid, GetParam()), 0);
    Check(run, before, WaitFor(pid));
    const std::vector<TraceFrame> frames = ParseTrace(run.Read("trace.txt"));
    EXPECT_EQ(!frames.empty(), stage.framesPlayed);
    // The wait went on in logical time long after the last key and the last frame.
    const long long end = RecordedEnd(run.Read("rec.txt"));
    EXPECT_GT(end, 20'000) << run.Read("rec.txt");
    if (!frames.empty()) {
      EXPECT_GT(end, std::stoll(frames.back().at("t")) + 10'000);
    }
  }
}

// In play: the trace goes to a FIFO that the test stops reading, so the game is held in the
// middle of a frame when the signal comes; it ends at its next retrace.
TEST_P(QuitSignal, InPlay) {
  BrakkelRunFolder run;
  run.Write("play.txt", KeepPlaying());
  ASSERT_EQ(mkfifo((run.folder() / "trace.fifo").c_str(), 0644), 0);
  const FolderState before = StateOf(run.data());
  const pid_t pid = Start(run, {"--headless", "--script", "play.txt", "--data", "data",
                                "--trace", "trace.fifo", "--record", "rec.txt"});
  ASSERT_GT(pid, 0);
  std::FILE* fifo = std::fopen((run.folder() / "trace.fifo").c_str(), "r");
  ASSERT_NE(fifo, nullptr);
  std::string trace;
  char line[4096];
  for (int n = 0; n < 300 && std::fgets(line, sizeof line, fifo) != nullptr; ++n) trace += line;
  std::this_thread::sleep_for(300ms);  // the game fills the pipe and waits in a frame
  ASSERT_EQ(kill(pid, GetParam()), 0);
  while (std::fgets(line, sizeof line, fifo) != nullptr) trace += line;
  std::fclose(fifo);
  run.Write("trace.txt", trace);
  Check(run, before, WaitFor(pid));
  const std::vector<TraceFrame> frames = ParseTrace(trace);
  ASSERT_GT(frames.size(), 300u);
  const long long lastFrame = std::stoll(frames.back().at("t"));
  const long long end = RecordedEnd(run.Read("rec.txt"));
  EXPECT_GE(end, lastFrame);
  EXPECT_LE(end, lastFrame + 17) << "the run did not end at the next retrace";
}

INSTANTIATE_TEST_SUITE_P(TermAndCtrlC, QuitSignal, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) {
                           return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

}  // namespace
