// Ctrl+C typed in a terminal: the terminal echoes "^C" where the cursor is, and the credit
// line the game prints on its way out must start a line of its own, not follow the "^C".
// The game runs headless on a pseudo-terminal, held in the middle of play by a trace FIFO
// that the test stops reading, so the "^C" is echoed before the game can answer it.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "tests/support/brakkel_run.h"
#include "tests/support/tied_child.h"
#include "tests/support/waits.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Enter taps keep a game going: they start it and answer its messages.
std::string KeepPlaying() {
  std::string script;
  for (long long ms = 1000; ms < 3'000'000; ms += 500) {
    script += std::to_string(ms) + " down Enter\n" + std::to_string(ms + 40) + " up Enter\n";
  }
  return script + "100000000 quit\n";
}

// The kernel's name for what the process waits in, "" when it runs.
std::string WaitChannel(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/wchan");
  std::string channel;
  std::getline(in, channel);
  return channel == "0" ? "" : channel;
}

// Reads the trace FIFO until it has given `lines` more whole lines (or, with lines < 0, until
// the game closes it) or the deadline passes; whether it did.
bool ReadTraceUntil(int fifo, int lines, Clock::time_point deadline) {
  int seen = 0;
  while (lines < 0 || seen < lines) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left <= 0ms) return false;
    pollfd ready{fifo, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
    char block[4096];
    const ssize_t n = read(fifo, block, sizeof block);
    if (n == 0) return lines < 0;  // the game has closed it
    if (n < 0) continue;            // nothing yet
    for (ssize_t i = 0; i < n; ++i) seen += block[i] == '\n';
  }
  return true;
}

// Reads what the terminal shows into `shown` until it holds `wanted`, the terminal closes or
// the deadline passes; whether it holds it.
bool ReadTerminalUntil(int master, std::string& shown, const std::string& wanted,
                       Clock::time_point deadline) {
  while (shown.find(wanted) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left <= 0ms) return false;
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
    char block[4096];
    const ssize_t n = read(master, block, sizeof block);
    if (n <= 0) return false;  // EIO: the game's side of the terminal is closed
    shown.append(block, static_cast<size_t>(n));
  }
  return true;
}

TEST(CtrlCInATerminal, TheCreditLineStandsOnALineOfItsOwn) {
  BrakkelRunFolder run;
  run.Write("play.txt", KeepPlaying());
  const std::string fifoPath = (run.folder() / "trace.fifo").string();
  ASSERT_EQ(mkfifo(fifoPath.c_str(), 0644), 0);

  TiedChild game(ChildStart{.args = {BRAKKEL_EXECUTABLE, "--headless", "--script", "play.txt",
                                     "--data", "data", "--trace", "trace.fifo"},
                            .folder = run.folder(),
                            .terminal = true});
  ASSERT_TRUE(game.Started()) << game.Outcome();
  const int master = game.Terminal();

  // Opened without waiting for the game to open its end; then read as the game writes.
  const int fifo = open(fifoPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fifo, 0);
  struct CloseFifo {
    int fd;
    ~CloseFifo() { close(fd); }
  } closeFifo{fifo};
  ASSERT_TRUE(ReadTraceUntil(fifo, 300, Clock::now() + RUN_DEADLINE))
      << "waited " << RUN_DEADLINE.count() << " s for 300 frames of play in the trace";

  // Not read any more, the FIFO fills and the game waits in a write, in the middle of play.
  std::string channel;
  ASSERT_TRUE(WaitUntil(Clock::now() + 5s, [&] {
    channel = WaitChannel(game.Pid());
    return channel.find("pipe_write") != std::string::npos;
  }))
      << "waited 5 s for the game to wait on the full trace FIFO; it waits in '" << channel
      << "'";

  std::string shown;
  ASSERT_EQ(write(master, "\x03", 1), 1);
  ASSERT_TRUE(ReadTerminalUntil(master, shown, "^C", Clock::now() + 5s))
      << "waited 5 s for the terminal to echo ^C; it showed: " << shown;

  ASSERT_TRUE(ReadTraceUntil(fifo, -1, Clock::now() + RUN_DEADLINE))
      << "waited " << RUN_DEADLINE.count() << " s for the game to end its trace";
  ASSERT_TRUE(ReadTerminalUntil(master, shown, CREDIT_LINE, Clock::now() + RUN_DEADLINE))
      << "waited " << RUN_DEADLINE.count() << " s for the credit line; the terminal showed: "
      << shown;
  EXPECT_EQ(game.Wait(RUN_DEADLINE), 0)
      << "the game had not ended well " << RUN_DEADLINE.count()
      << " s after its credit line: " << game.Outcome();

  const size_t credit = shown.find(CREDIT_LINE);
  const size_t echo = shown.find("^C");
  EXPECT_LT(echo, credit);
  EXPECT_EQ(shown.substr(echo, credit - echo), "^C\r\n")
      << "between the echo and the credit line the terminal showed: " << shown;
}

}  // namespace
