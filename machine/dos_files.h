// File services for the asset loaders: bare names in the program's folder, one file open
// at a time. Every call returns nullptr on success, or the message text of its failure
// ("Path not found", "Permission denied", ...).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr uint32_t READ_AHEAD_BYTES = 4096;

constexpr int NO_MEMORY_FILE = -1;
constexpr int EMPTY_MEMORY_FILE = -2;  // a name the files in memory do not hold

// The open file and the window of it read ahead.
struct DosFiles {
  int openFile = -1;                 // the host's file descriptor
  int memoryFile = NO_MEMORY_FILE;   // or the index of the file open in memory
  uint64_t position = 0;  // where the next read starts
  uint8_t readAhead[READ_AHEAD_BYTES] = {};
  uint64_t readAheadStart = 0;   // the file position of readAhead[0]
  uint32_t readAheadLength = 0;  // bytes of it that hold the file
};

// A file held in memory, for a host that carries the game's files inside itself.
struct MemoryFile {
  const char* name;
  const uint8_t* bytes;
  uint32_t size;
};

// Where bare names lead: the host's choice, kept across machine resets (it is the disk, not
// the PC). The process's current folder unless a host says otherwise.
void DosUseCurrentFolder();
// A folder of the host's; false with the reason when it cannot be opened (nothing changes).
// A read-only folder holds files that are only read, as on a write-protected disk: a file
// there is opened for reading alone and a missing one is "Path not found", never created.
bool DosUseFolder(const char* path, std::string& error, bool readOnly = false);
// Files in memory, which are only ever read: a name not among them opens as an empty file,
// and nothing is created anywhere.
void DosUseMemoryFiles(const MemoryFile* files, size_t count);

// Whether a file is open.
bool DosFileIsOpen();

// Opens for reading and writing, falling back to reading alone; a missing file is created
// empty.
const char* DosOpen(const char* fileName);
// Sets the position of the open file.
const char* DosSeek(uint32_t offset);
// Reads count bytes from the position; bytes past the end of the file read as 0.
const char* DosRead(uint8_t* buffer, uint32_t count);
const char* DosClose();

// The name of the file a failure concerns: the one opened, or the one that could not be; ""
// once that file was closed, and after it has been taken.
std::string DosTakeFailedFileName();

