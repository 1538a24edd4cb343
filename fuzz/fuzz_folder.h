// A scratch folder that the fuzz targets make the current directory, since the loaders read
// bare names there; removed when the fuzzer ends.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Creates the folder and changes to it (once per process).
void EnterScratchFolder();
// Writes the bytes as the named file in the current directory, replacing what was there.
void WriteScratchFile(const std::string& name, const uint8_t* bytes, size_t size);
