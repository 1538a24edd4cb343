// SIGTERM, Ctrl+C (SIGINT) and a closed terminal (SIGHUP) in a headless run, in the title
// menu, in a level's message wait, in a lost ball's message wait and in play: the game ends as
// Quit ends it, with the credit line and exit code 0, the trace and the recording complete,
// the files untouched.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/brakkel_run.h"
#include "tests/support/run_folder_state.h"
#include "tests/support/waits.h"
#include "tests/support/written_files.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Far enough away that only the signal ends the run.
constexpr const char* FAR_QUIT = "100000000 quit\n";
// Shift alone makes no keystroke, so no wait sees this tap; the recording shows it once the
// game has waited that long in logical time.
constexpr long long MARK_MS = 30'000;
const std::string MARK = std::to_string(MARK_MS) + " down LShift\n" +
                         std::to_string(MARK_MS + 50) + " up LShift\n";
constexpr const char* MARK_TAKEN = " up LShift\n";

// How long a wait for the run to reach a state may take.
std::chrono::steady_clock::time_point RunDeadline() {
  return std::chrono::steady_clock::now() + RUN_DEADLINE;
}

// Where the process is in the kernel, from /proc: "write PATH" while it is in a write(2) to
// PATH, else the line's first field ("running" out of a system call, or the call's number).
std::string SystemCallOf(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::ifstream in(proc + "/syscall");
  std::string number, fd;
  if (!(in >> number)) return "(" + proc + "/syscall cannot be read)";
  if (number != std::to_string(SYS_write) || !(in >> fd)) return number;
  std::error_code error;
  const fs::path file = proc + "/fd/" + std::to_string(std::stol(fd, nullptr, 16));
  return "write " + fs::read_symlink(file, error).string();
}

// Appends what the FIFO brings to `text` until `enough` holds for it or the writer has closed
// the FIFO; false when the deadline came first.
bool ReadFifo(int fd, std::string& text, const std::function<bool()>& enough) {
  const auto until = std::chrono::steady_clock::now() + RUN_DEADLINE;
  char block[4096];
  while (!enough()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left <= 0ms) return false;
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(left.count()) + 1) <= 0) continue;
    const ssize_t n = read(fd, block, sizeof block);
    if (n > 0) text.append(block, static_cast<size_t>(n));
    if (n == 0) return true;
  }
  return true;
}

size_t LinesIn(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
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
    EXPECT_EQ(code, 0) << run.err();
    EXPECT_NE(run.out().find(CREDIT_LINE), std::string::npos) << run.out();
    EXPECT_EQ(Differences(before, StateOf(run.data())), "");
    EXPECT_EQ(TraceFault(run.Read("trace.txt")), "");
    EXPECT_EQ(TemporariesBeside(run.folder() / "rec.txt"), std::vector<fs::path>{});
  }
};

// A run that never draws a frame after its script's keys, or that draws frames and then
// waits for an answer to a lost ball: signalled once it has waited MARK_MS in logical time.
TEST_P(QuitSignal, InTheTitleMenuOrAMessageWait) {
  const Stage stages[] = {
      {"title menu", MARK + FAR_QUIT, false},
      {"level message", std::string("1000 down Enter\n1050 up Enter\n") + MARK + FAR_QUIT, false},
      {"lost ball message",
       std::string("1000 down Enter\n1050 up Enter\n3000 down Enter\n3050 up Enter\n") + MARK +
           FAR_QUIT,
       true},
  };
  for (const Stage& stage : stages) {
    SCOPED_TRACE(stage.name);
    BrakkelRunFolder run;
    run.Write("play.txt", stage.script);
    const FolderState before = StateOf(run.data());
    const pid_t pid = run.Start({"--headless", "--script", "play.txt", "--data", "data",
                                 "--trace", "trace.txt", "--record", "rec.txt"});
    ASSERT_GT(pid, 0);
    // The recording is put in place when the run ends; until then it is its temporary.
    const fs::path recording = run.folder() / "rec.txt";
    const auto marked = [&] {
      return WrittenSoFar(recording).find(MARK_TAKEN) != std::string::npos;
    };
    ASSERT_TRUE(WaitUntil(RunDeadline(), marked))
        << "waited for the recording to show the Shift tap at " << MARK_MS
        << " ms; the recording so far:\n"
        << WrittenSoFar(recording) << "\nstandard error so far:\n"
        << run.Read("err.txt");
    ASSERT_EQ(kill(pid, GetParam()), 0);
    Check(run, before, run.Wait());
    const std::vector<TraceFrame> frames = ParseTrace(run.Read("trace.txt"));
    EXPECT_EQ(!frames.empty(), stage.framesPlayed);
    // The wait went on in logical time long after the last key and the last frame.
    const long long end = RecordedEnd(run.Read("rec.txt"));
    EXPECT_GT(end, MARK_MS) << run.Read("rec.txt");
    if (!frames.empty()) {
      EXPECT_GT(end, std::stoll(frames.back().at("t")) + 10'000);
    }
  }
}

// In play: the trace goes to a FIFO that the test stops reading, so the game is held in the
// middle of a frame, in its write of the trace, when the signal comes; it ends at its next
// retrace.
TEST_P(QuitSignal, InPlay) {
  BrakkelRunFolder run;
  run.Write("play.txt", KeepPlaying());
  const fs::path fifoPath = run.folder() / "trace.fifo";
  ASSERT_EQ(mkfifo(fifoPath.c_str(), 0644), 0);
  const FolderState before = StateOf(run.data());
  const pid_t pid = run.Start({"--headless", "--script", "play.txt", "--data", "data",
                               "--trace", "trace.fifo", "--record", "rec.txt"});
  ASSERT_GT(pid, 0);
  // Not blocking, so that a game that never opens the FIFO cannot hold the test.
  const int fifo = open(fifoPath.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fifo, 0);
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fifo};
  std::string trace;
  ReadFifo(fifo, trace, [&] { return LinesIn(trace) >= 300; });
  ASSERT_GE(LinesIn(trace), 300u) << "waited for 300 frames in the trace; it has:\n"
                                  << trace.substr(0, 2000) << "\nstandard error so far:\n"
                                  << run.Read("err.txt");
  const std::string writingTrace = "write " + fs::canonical(fifoPath).string();
  std::string state;
  ASSERT_TRUE(WaitUntil(RunDeadline(), [&] {
    state = SystemCallOf(pid);
    return state == writingTrace;
  })) << "waited for the game to wait in its write of the trace, with the FIFO full; it was in: "
      << state;
  ASSERT_EQ(kill(pid, GetParam()), 0);
  EXPECT_TRUE(ReadFifo(fifo, trace, [] { return false; }))
      << "the game did not close the trace after the signal";
  run.Write("trace.txt", trace);
  Check(run, before, run.Wait());
  const std::vector<TraceFrame> frames = ParseTrace(trace);
  ASSERT_GT(frames.size(), 300u);
  const long long lastFrame = std::stoll(frames.back().at("t"));
  const long long end = RecordedEnd(run.Read("rec.txt"));
  EXPECT_GE(end, lastFrame);
  EXPECT_LE(end, lastFrame + 17) << "the run did not end at the next retrace";
}

std::string SignalName(const ::testing::TestParamInfo<int>& info) {
  switch (info.param) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: return std::to_string(info.param);
  }
}

INSTANTIATE_TEST_SUITE_P(TermAndCtrlC, QuitSignal, ::testing::Values(SIGTERM, SIGINT), SignalName);
// A closed terminal.
INSTANTIATE_TEST_SUITE_P(HangUp, QuitSignal, ::testing::Values(SIGHUP), SignalName);

}  // namespace
