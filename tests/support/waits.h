// Waiting on a condition or a child process, up to a deadline.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <functional>

// Polls `holds` (every 2 ms) until it is true; false when the deadline came first.
bool WaitUntil(std::chrono::steady_clock::time_point until, const std::function<bool()>& holds);

// Reaps the child once it has ended, or gives up at `until`; false then, the child left as it
// is. A wait that fails outright is a test failure, reported as reaped with status -1.
bool ReapBy(pid_t pid, std::chrono::steady_clock::time_point until, int& status);
