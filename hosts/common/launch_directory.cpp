#include "hosts/common/launch_directory.h"

#include <filesystem>
#include <system_error>

namespace {
std::filesystem::path launchDirectory;
}  // namespace

void RememberLaunchDirectory() {
  std::error_code error;
  launchDirectory = std::filesystem::current_path(error);
  if (error) launchDirectory.clear();
}

std::string FromLaunchDirectory(const std::string& path) {
  if (path.empty() || launchDirectory.empty()) return path;
  const std::filesystem::path given(path);
  if (given.is_absolute()) return path;
  return (launchDirectory / given).string();
}
