// File services for the asset loaders on the host's file system (the current folder or one
// the host names) or on files held in memory: one file open at a time, a missing file created
// empty, zeros past the end, host errors turned into message texts.
// Small reads come from a window of the file read ahead: the palette loader reads four bytes
// at a time, and a system call for each was a fifth of a long headless game's time.
#include "machine/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "machine/machine.h"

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

constexpr DosFiles& files = machine.files;

// The folder bare names are opened in, or the files in memory.
int folderFd = AT_FDCWD;
bool folderReadOnly = false;  // files opened only for reading there, none created
const MemoryFile* memoryFiles = nullptr;
size_t memoryFileCount = 0;
bool inMemory = false;
// The name the last open was given, until the file is closed: the file a failure concerns.
std::string fileNamed;

void CloseFolder() {
  if (folderFd != AT_FDCWD) close(folderFd);
  folderFd = AT_FDCWD;
  folderReadOnly = false;
}

void ForgetReadAhead() {
  files.readAheadStart = 0;
  files.readAheadLength = 0;
}

const char* TextOf(int error) {
  for (const ErrorText& entry : ErrorTexts) {
    if (entry.error == error) return entry.text;
  }
  return OTHER_FAILURE;
}

bool WritingRefused(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// Never waits in open: a FIFO with no writer, or a device, would hold the game (and every
// signal that should end it) there for good. Only a regular file is kept open, so the flag is
// cleared once the file is known to be one.
constexpr int OPEN_FLAGS = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

int OpenAt(const char* fileName, int flags, mode_t mode = 0) {
  return openat(folderFd, fileName, flags | OPEN_FLAGS, mode);
}

// Opens an existing file, or creates it empty; -1 with errno set on failure.
int OpenOrCreate(const char* fileName) {
  int fd = OpenAt(fileName, O_RDWR);
  if (fd >= 0) return fd;
  if (WritingRefused(errno)) return OpenAt(fileName, O_RDONLY);
  if (errno != ENOENT) return -1;
  fd = OpenAt(fileName, O_RDWR | O_CREAT | O_EXCL, 0666);
  if (fd >= 0 || errno != EEXIST) return fd;
  // The name is there but leads nowhere (a symbolic link to a missing file), or someone
  // created it meanwhile: open what is there, once; a dangling link stays "Path not found".
  fd = OpenAt(fileName, O_RDWR);
  if (fd < 0 && WritingRefused(errno)) fd = OpenAt(fileName, O_RDONLY);
  return fd;
}

// Something other than a file stands under the name (a folder, a FIFO, a device, a socket).
// Such a name is not opened at all: opening a device can act (a tape rewinds).
bool SomethingElseIsThere(const char* fileName) {
  struct stat status{};
  return fstatat(folderFd, fileName, &status, 0) == 0 && !S_ISREG(status.st_mode);
}

// The open file, checked to be a regular file and made blocking again; false (the
// descriptor closed) when it is something else.
bool KeepIfRegular(int fd) {
  struct stat status{};
  const int flags = fcntl(fd, F_GETFL);
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || flags < 0 ||
      fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    close(fd);
    return false;
  }
  return true;
}

int FindMemoryFile(const char* fileName) {
  for (size_t i = 0; i < memoryFileCount; ++i) {
    if (std::strcmp(memoryFiles[i].name, fileName) == 0) return static_cast<int>(i);
  }
  return EMPTY_MEMORY_FILE;
}

void ReadMemoryFile(uint8_t* buffer, uint32_t count) {
  const MemoryFile* file = files.memoryFile >= 0 ? &memoryFiles[files.memoryFile] : nullptr;
  const uint64_t size = file != nullptr ? file->size : 0;
  const uint64_t available = files.position < size ? size - files.position : 0;
  const auto got = static_cast<uint32_t>(std::min<uint64_t>(count, available));
  if (got != 0) std::memcpy(buffer, file->bytes + files.position, got);
  std::memset(buffer + got, 0, count - got);
  files.position += count;
}

}  // namespace

void DosUseCurrentFolder() {
  CloseFolder();
  inMemory = false;
}

bool DosUseFolder(const char* path, std::string& error, bool readOnly) {
  const int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  CloseFolder();
  folderFd = fd;
  folderReadOnly = readOnly;
  inMemory = false;
  return true;
}

void DosUseMemoryFiles(const MemoryFile* fileList, size_t count) {
  CloseFolder();
  memoryFiles = fileList;
  memoryFileCount = count;
  inMemory = true;
}

bool DosFileIsOpen() { return files.openFile >= 0 || files.memoryFile != NO_MEMORY_FILE; }

const char* DosOpen(const char* fileName) {
  if (DosFileIsOpen()) return TextOf(EMFILE);
  if (inMemory) {
    files.memoryFile = FindMemoryFile(fileName);
    files.position = 0;
    return nullptr;
  }
  fileNamed = fileName;
  // A folder or a special file in place of the file must not read as an empty file.
  if (SomethingElseIsThere(fileName)) return OTHER_FAILURE;
  const int fd = folderReadOnly ? OpenAt(fileName, O_RDONLY) : OpenOrCreate(fileName);
  if (fd < 0) return TextOf(errno);
  if (!KeepIfRegular(fd)) return OTHER_FAILURE;  // swapped in since it was looked at
  files.openFile = fd;
  files.position = 0;
  ForgetReadAhead();
  return nullptr;
}

const char* DosSeek(uint32_t offset) {
  if (!DosFileIsOpen()) return NO_FILE_OPEN;
  files.position = offset;
  return nullptr;
}

const char* DosRead(uint8_t* buffer, uint32_t count) {
  if (!DosFileIsOpen()) return NO_FILE_OPEN;
  if (files.memoryFile != NO_MEMORY_FILE) {
    ReadMemoryFile(buffer, count);
    return nullptr;
  }
  uint32_t got = 0;
  while (got < count) {
    const uint64_t readAheadEnd = files.readAheadStart + files.readAheadLength;
    if (files.position >= files.readAheadStart && files.position < readAheadEnd) {
      const uint32_t n =
          static_cast<uint32_t>(std::min<uint64_t>(count - got, readAheadEnd - files.position));
      std::memcpy(buffer + got, files.readAhead + (files.position - files.readAheadStart), n);
      got += n;
      files.position += n;
      continue;
    }
    // A read as large as the window goes straight into the caller's buffer.
    const bool direct = count - got >= READ_AHEAD_BYTES;
    uint8_t* to = direct ? buffer + got : files.readAhead;
    const ssize_t n = pread(files.openFile, to, direct ? count - got : READ_AHEAD_BYTES,
                            static_cast<off_t>(files.position));
    if (n < 0) {
      if (errno == EINTR) continue;
      return TextOf(errno);
    }
    if (n == 0) break;
    if (direct) {
      got += static_cast<uint32_t>(n);
      files.position += static_cast<uint64_t>(n);
    } else {
      files.readAheadStart = files.position;
      files.readAheadLength = static_cast<uint32_t>(n);
    }
  }
  std::memset(buffer + got, 0, count - got);
  return nullptr;
}

const char* DosClose() {
  if (!DosFileIsOpen()) return NO_FILE_OPEN;
  if (files.memoryFile != NO_MEMORY_FILE) {
    files.memoryFile = NO_MEMORY_FILE;
    return nullptr;
  }
  const int fd = files.openFile;
  files.openFile = -1;
  ForgetReadAhead();
  if (close(fd) != 0 && errno != EINTR) return TextOf(errno);
  fileNamed.clear();
  return nullptr;
}

std::string DosTakeFailedFileName() { return std::exchange(fileNamed, {}); }
