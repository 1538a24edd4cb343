/*
 * Polls a condition against a steady-clock deadline, and reaps a child by polling waitpid without
 * blocking.
 */
#include "tests/support/waits.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace {
constexpr auto POLL_INTERVAL = std::chrono::milliseconds(2);
}  // namespace

bool WaitUntil(std::chrono::steady_clock::time_point until, const std::function<bool()>& holds) {
  // The condition is tested before the clock, so a deadline already past still gets one look.
  while (!holds()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(POLL_INTERVAL);
  }
  return true;
}

bool ReapBy(pid_t pid, std::chrono::steady_clock::time_point until, int& status) {
  bool reaped = false;
  WaitUntil(until, [&] {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return reaped = true;
    // EINTR is polled again; another error, such as ECHILD, would only repeat until the deadline.
    if (done < 0 && errno != EINTR) {
      ADD_FAILURE() << "waiting for process " << pid << ": " << std::strerror(errno);
      status = -1;
      return reaped = true;
    }
    return false;
  });
  return reaped;
}
