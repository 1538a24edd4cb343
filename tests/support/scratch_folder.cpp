#include "tests/support/scratch_folder.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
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

// The folders not yet removed, for a test that hangs. Never destroyed: the hang watch may
// look at them while the program ends.
struct LiveFolders {
  std::mutex lock;
  std::set<std::string> paths;
};
LiveFolders& Live() {
  static LiveFolders* live = new LiveFolders;
  return *live;
}

double HangTimeout() {
  const char* text = std::getenv("BRAKKEL_TEST_TIMEOUT");
  return text == nullptr ? 0 : std::strtod(text, nullptr);
}

// Runs on a thread of its own, whatever the test's own thread is stuck in.
void OnHang(union sigval) {
  std::fprintf(stderr,
               "the test is still running %.1f s before its TIMEOUT of %g s and is taken as "
               "hung; it ends here, and its scratch folders go:\n",
               std::min(2.0, HangTimeout() / 2), HangTimeout());
  std::lock_guard<std::mutex> hold(Live().lock);
  for (const std::string& path : Live().paths) {
    const std::string failure = RemoveTree(path);
    std::fprintf(stderr, "  %s%s%s\n", path.c_str(), failure.empty() ? "" : ": ",
                 failure.c_str());
  }
  std::fflush(stderr);
  _exit(1);
}

// Armed as the program starts, in every test program that makes scratch folders.
const bool HANG_WATCH_ARMED = [] {
  const double timeout = HangTimeout();
  if (!(timeout > 0)) return false;
  const double at = timeout - std::min(2.0, timeout / 2);
  sigevent event{};
  event.sigev_notify = SIGEV_THREAD;
  event.sigev_notify_function = OnHang;
  timer_t timer;
  if (timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) {
    std::perror("the hang watch of the scratch folders");
    return false;
  }
  itimerspec when{};
  when.it_value.tv_sec = static_cast<time_t>(at);
  when.it_value.tv_nsec = static_cast<long>((at - std::floor(at)) * 1e9);
  return timer_settime(timer, 0, &when, nullptr) == 0;
}();

}  // namespace

ScratchFolder::ScratchFolder(const std::string& name) {
  std::string pattern = (fs::temp_directory_path() / ("brakkel-" + name + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make the scratch folder " + pattern + ": " +
                             std::strerror(errno));
  }
  path_ = pattern;
  std::lock_guard<std::mutex> hold(Live().lock);
  Live().paths.insert(pattern);
}

ScratchFolder::~ScratchFolder() {
  std::lock_guard<std::mutex> hold(Live().lock);
  Live().paths.erase(path_.string());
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
