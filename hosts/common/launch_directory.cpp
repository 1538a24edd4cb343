#include "hosts/common/launch_directory.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {
fs::path launchDirectory;
}  // namespace

void RememberLaunchDirectory() {
  std::error_code error;
  launchDirectory = fs::current_path(error);
  if (error) launchDirectory.clear();
}

std::string FromLaunchDirectory(const std::string& path) {
  if (path.empty() || launchDirectory.empty()) return path;
  const fs::path given(path);
  if (given.is_absolute()) return path;
  return (launchDirectory / given).string();
}

bool StaysInLaunchDirectory(const std::string& name) {
  std::error_code error;
  const fs::path base =
      fs::canonical(launchDirectory.empty() ? fs::current_path(error) : launchDirectory, error);
  if (error || name.empty()) return false;
  const fs::path given = base / name;
  // weakly_canonical keeps a dangling link's own name, which would look as if it stayed.
  std::error_code absent;  // a name that does not exist yet is no link
  const bool isLink = fs::is_symlink(fs::symlink_status(given, absent));
  const fs::path real = isLink ? fs::canonical(given, error) : fs::weakly_canonical(given, error);
  if (error) return false;
  const auto [inBase, inReal] = std::mismatch(base.begin(), base.end(), real.begin(), real.end());
  return inBase == base.end() && inReal != real.end();
}
