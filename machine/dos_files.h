// File services for the asset loaders: bare names in the current directory, one file open
// at a time. Every call returns nullptr on success, or the message text of its failure
// ("Path not found", "Permission denied", ...).
#pragma once
#include <cstdint>
#include <string>

constexpr uint32_t READ_AHEAD_BYTES = 4096;

// The open file and the window of it read ahead.
struct DosFiles {
  int openFile = -1;
  uint64_t position = 0;  // where the next read starts
  uint8_t readAhead[READ_AHEAD_BYTES] = {};
  uint64_t readAheadStart = 0;   // the file position of readAhead[0]
  uint32_t readAheadLength = 0;  // bytes of it that hold the file
};

// Opens for reading and writing, falling back to reading alone; a missing file is created
// empty.
const char* DosOpen(const char* fileName);

// Where bare names are opened: the current directory (an empty folder), or a folder of game
// files that are only read, as from a write-protected disk: a file there is opened for
// reading alone and a missing one is "Path not found", never created. This is the host's
// choice of disk, not the machine's state, so ResetMachine leaves it as it is.
void DosUseReadOnlyFolder(const std::string& folder);
// Sets the position of the open file.
const char* DosSeek(uint32_t offset);
// Reads count bytes from the position; bytes past the end of the file read as 0.
const char* DosRead(uint8_t* buffer, uint32_t count);
const char* DosClose();

