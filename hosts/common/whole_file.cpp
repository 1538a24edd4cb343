#include "hosts/common/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The mode a new file gets from the process's umask, as fopen's would: mkstemp makes 0600.
// Reading the umask means setting it; no other thread of ours creates files meanwhile.
mode_t NewFileMode() {
  const mode_t mask = umask(022);
  umask(mask);
  return 0666 & ~mask;
}

std::string TemporaryPattern(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return folder + "." + name + ".XXXXXX";
}

}  // namespace

bool WholeFile::Open(const std::string& path, std::string& error) {
  Discard();
  error_ = 0;
  struct stat existing {};
  const bool exists = stat(path.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) {
    file_ = std::fopen(path.c_str(), "w");
    if (file_ == nullptr) {
      error = std::strerror(errno);
      return false;
    }
    path_ = path;
    return true;
  }
  std::string pattern = TemporaryPattern(path);
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  // A file written over keeps its permissions, as one opened for writing would.
  const mode_t mode = exists ? (existing.st_mode & 07777) : NewFileMode();
  file_ = fchmod(fd, mode) == 0 ? fdopen(fd, "w") : nullptr;
  if (file_ == nullptr) {
    error = std::strerror(errno);
    close(fd);
    unlink(name.data());
    return false;
  }
  path_ = path;
  temporary_ = name.data();
  return true;
}

bool WholeFile::Flush(std::string& error) {
  if (file_ == nullptr) {
    error = "the file is not open";
    return false;
  }
  if (error_ == 0 && std::fflush(file_) != 0) error_ = errno;
  // A write that failed before (fprintf into a full buffer) leaves only the stream's mark.
  if (error_ == 0 && std::ferror(file_) != 0) error_ = EIO;
  if (error_ == 0) return true;
  error = std::strerror(error_);
  return false;
}

bool WholeFile::Commit(std::string& error) {
  if (file_ == nullptr) {
    error = "the file is not open";
    return false;
  }
  bool whole = Flush(error);
  if (std::fclose(file_) != 0 && whole) {
    whole = false;
    error = std::strerror(errno);
  }
  file_ = nullptr;
  if (whole && !temporary_.empty() && std::rename(temporary_.c_str(), path_.c_str()) != 0) {
    whole = false;
    error = std::strerror(errno);
  }
  if (whole) {
    temporary_.clear();
  } else {
    Discard();
  }
  return whole;
}

void WholeFile::Discard() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
}
