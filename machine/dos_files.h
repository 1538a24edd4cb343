// File services for the asset loaders: bare names in the current directory, one file open
// at a time. Every call returns nullptr on success, or the message text of its failure
// ("Path not found", "Permission denied", ...).
#pragma once
#include <cstdint>

// Opens for reading and writing, falling back to reading alone; a missing file is created
// empty.
const char* DosOpen(const char* fileName);
// Sets the position of the open file.
const char* DosSeek(uint32_t offset);
// Reads count bytes from the position; bytes past the end of the file read as 0.
const char* DosRead(uint8_t* buffer, uint32_t count);
const char* DosClose();

// The stop report for a file failure: the message and "Hit any key to return to system",
// shown to the player and written to standard error, a key awaited where a player can press
// one, then the program ends with a non-zero exit code.
[[noreturn]] void StopReport(const char* message);
