/*
 * Finds a free screenshot name by trying to create each numbered file in turn; with O_EXCL the
 * creation is itself the test, so no other process can take the name in between.
 */
#include "hosts/window/screenshot_name.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
constexpr int MAX_SCREENSHOT_NUMBER = 99999;
}  // namespace

std::string TakeScreenshotName(const std::string& folder, std::string& error) {
  const std::string prefix = folder.empty() ? std::string() : folder + "/";
  for (int number = 1; number <= MAX_SCREENSHOT_NUMBER; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "brakkel-%03d.png", number);
    const std::string path = prefix + name;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      close(fd);
      return path;
    }
    // Only a taken name leads to the next number; a missing folder, say, ends the search at once.
    if (errno != EEXIST) {
      error = path + ": " + std::strerror(errno);
      return {};
    }
  }
  error = "every screenshot name up to brakkel-" + std::to_string(MAX_SCREENSHOT_NUMBER) +
          ".png is taken";
  return {};
}
