#include "tests/support/scratch_folder.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr int LOCKING_ATTRIBUTES = FS_IMMUTABLE_FL | FS_APPEND_FL;

// Takes away what keeps an entry and what it holds from being removed: the immutable and
// append-only attributes, and a folder's want of write or search permission. Links are not
// followed, and FIFOs and devices are not opened.
void Unlock(const fs::path& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) return;
  const bool folder = S_ISDIR(status.st_mode);
  if (!folder && !S_ISREG(status.st_mode)) return;
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
  if (fd >= 0) {
    int flags = 0;
    if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & LOCKING_ATTRIBUTES) != 0) {
      flags &= ~LOCKING_ATTRIBUTES;
      ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    close(fd);
  }
  if (!folder) return;
  chmod(path.c_str(), (status.st_mode & 07777) | S_IRWXU);
  std::error_code error;
  for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
    Unlock(it->path());
  }
}

}  // namespace

ScratchFolder::ScratchFolder(const std::string& name) {
  std::string pattern = (fs::temp_directory_path() / ("brakkel-" + name + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make the scratch folder " + pattern + ": " +
                             std::strerror(errno));
  }
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  const std::string failure = RemoveTree(path_);
  if (!failure.empty()) {
    std::fprintf(stderr, "the scratch folder %s is left behind: %s\n", path_.c_str(),
                 failure.c_str());
  }
}

std::string RemoveTree(const fs::path& folder) {
  Unlock(folder);
  std::error_code error;
  fs::remove_all(folder, error);
  return error ? error.message() : "";
}

bool SetImmutable(const fs::path& path, bool on) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  close(fd);
  return done;
}
