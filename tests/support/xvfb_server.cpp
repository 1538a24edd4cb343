#include "tests/support/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "tests/support/programs_and_files.h"

namespace {

constexpr size_t SHOWN_LOG = 3000;

}  // namespace

::testing::AssertionResult XvfbServer::Start(const std::string& screen,
                                             const std::filesystem::path& log,
                                             std::chrono::milliseconds deadline) {
  display_.clear();
  // Xvfb picks a free display itself and writes its number to the pipe once it is ready.
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    return ::testing::AssertionFailure() << "no pipe for Xvfb's display number";
  }
  // -noreset: a server that resets when its last client leaves refuses the next one for a
  // moment.
  process_ = std::make_unique<TiedChild>(ChildStart{
      .args = {"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0", screen,
               "-nolisten", "tcp", "-noreset"},
      .out = log,
      .err = log,
      .keep = {pipeFds[1]},
      .deathSignal = SIGTERM,
  });
  close(pipeFds[1]);
  const auto start = std::chrono::steady_clock::now();
  const auto until = start + deadline;
  pollfd ready{pipeFds[0], POLLIN, 0};
  std::string number;
  bool named = false;
  bool closed = false;
  while (process_->Started() && !named) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) != 1) break;
    char c;
    if (read(pipeFds[0], &c, 1) != 1) {
      closed = true;  // Xvfb is ending, and its end of the pipe went with it
      break;
    }
    named = c == '\n';
    if (!named) number += c;
  }
  close(pipeFds[0]);
  if (named && !number.empty() && process_->Running()) {
    display_ = ":" + number;
    return ::testing::AssertionSuccess();
  }
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  // So that the failure says how it ended.
  if (closed) process_->Wait(std::chrono::seconds(2));
  const std::string printed = ReadFile(log);
  return ::testing::AssertionFailure()
         << "waited " << waited.count() << " ms (deadline " << deadline.count()
         << " ms) for Xvfb to name its display; it gave '" << number << "' and "
         << process_->Outcome() << "; it printed:\n"
         << (printed.size() > SHOWN_LOG ? "..." + printed.substr(printed.size() - SHOWN_LOG)
                                        : printed);
}
