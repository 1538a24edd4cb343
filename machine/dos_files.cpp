// File services for the asset loaders on the host's file system: one file open at a time,
// a missing file created empty, zeros past the end, host errors turned into message texts.
// Small reads come from a window of the file read ahead: the palette loader reads four bytes
// at a time, and a system call for each was a fifth of a long headless game's time.
#include "machine/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

struct ErrorText {
  int error;
  const char* text;
};

constexpr ErrorText ErrorTexts[] = {
    {ENOENT, "Path not found"},      {ENOTDIR, "Path not found"},
    {EMFILE, "Too many files"},      {ENFILE, "Too many files"},
    {EACCES, "Permission denied"},   {EPERM, "Permission denied"},
    {EROFS, "Permission denied"},    {EIO, "Device I/O error"},
    {ENXIO, "Disk not ready"},       {ENODEV, "Disk not ready"},
    {ENOMEDIUM, "Disk not ready"},
};
constexpr const char* OTHER_FAILURE = "Path/File access error";
constexpr const char* NO_FILE_OPEN = "No file is open";

int openFile = -1;
uint64_t position = 0;  // where the next read starts

constexpr uint32_t READ_AHEAD_BYTES = 4096;
uint8_t readAhead[READ_AHEAD_BYTES];
uint64_t readAheadStart = 0;   // the file position of readAhead[0]
uint32_t readAheadLength = 0;  // bytes of it that hold the file

void ForgetReadAhead() {
  readAheadStart = 0;
  readAheadLength = 0;
}

const char* TextOf(int error) {
  for (const ErrorText& entry : ErrorTexts) {
    if (entry.error == error) return entry.text;
  }
  return OTHER_FAILURE;
}

bool WritingRefused(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// Opens an existing file, or creates it empty; -1 with errno set on failure.
int OpenOrCreate(const char* fileName) {
  int fd = open(fileName, O_RDWR | O_CLOEXEC);
  if (fd >= 0) return fd;
  if (WritingRefused(errno)) return open(fileName, O_RDONLY | O_CLOEXEC);
  if (errno != ENOENT) return -1;
  fd = open(fileName, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd >= 0 || errno != EEXIST) return fd;
  // The name is there but leads nowhere (a symbolic link to a missing file), or someone
  // created it meanwhile: open what is there, once; a dangling link stays "Path not found".
  fd = open(fileName, O_RDWR | O_CLOEXEC);
  if (fd < 0 && WritingRefused(errno)) fd = open(fileName, O_RDONLY | O_CLOEXEC);
  return fd;
}

}  // namespace

const char* DosOpen(const char* fileName) {
  if (openFile >= 0) return TextOf(EMFILE);
  const int fd = OpenOrCreate(fileName);
  if (fd < 0) return TextOf(errno);
  // A folder (or a device) in place of the file must not read as an empty file.
  struct stat status{};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return OTHER_FAILURE;
  }
  openFile = fd;
  position = 0;
  ForgetReadAhead();
  return nullptr;
}

const char* DosSeek(uint32_t offset) {
  if (openFile < 0) return NO_FILE_OPEN;
  position = offset;
  return nullptr;
}

const char* DosRead(uint8_t* buffer, uint32_t count) {
  if (openFile < 0) return NO_FILE_OPEN;
  uint32_t got = 0;
  while (got < count) {
    if (position >= readAheadStart && position < readAheadStart + readAheadLength) {
      const uint32_t n = static_cast<uint32_t>(
          std::min<uint64_t>(count - got, readAheadStart + readAheadLength - position));
      std::memcpy(buffer + got, readAhead + (position - readAheadStart), n);
      got += n;
      position += n;
      continue;
    }
    // A read as large as the window goes straight into the caller's buffer.
    const bool direct = count - got >= READ_AHEAD_BYTES;
    uint8_t* to = direct ? buffer + got : readAhead;
    const ssize_t n = pread(openFile, to, direct ? count - got : READ_AHEAD_BYTES,
                            static_cast<off_t>(position));
    if (n < 0) {
      if (errno == EINTR) continue;
      return TextOf(errno);
    }
    if (n == 0) break;
    if (direct) {
      got += static_cast<uint32_t>(n);
      position += static_cast<uint64_t>(n);
    } else {
      readAheadStart = position;
      readAheadLength = static_cast<uint32_t>(n);
    }
  }
  std::memset(buffer + got, 0, count - got);
  return nullptr;
}

const char* DosClose() {
  if (openFile < 0) return NO_FILE_OPEN;
  const int fd = openFile;
  openFile = -1;
  ForgetReadAhead();
  if (close(fd) != 0 && errno != EINTR) return TextOf(errno);
  return nullptr;
}
