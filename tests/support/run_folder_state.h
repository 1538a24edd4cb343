// What a folder holds, to show that a run lost nothing and left nothing behind: each entry's
// kind, size, a hash of its bytes and, for a symbolic link, where it points.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "tests/support/scratch_folder.h"  // SetImmutable

struct EntryState {
  char kind = '?';  // f file, d folder, l link, p FIFO
  uintmax_t size = 0;
  uint64_t hash = 0;
  std::string target;
  bool operator==(const EntryState&) const = default;
};
using FolderState = std::map<std::string, EntryState>;

FolderState StateOf(const std::filesystem::path& folder);
// The state of an empty regular file.
EntryState EmptyFile();
// The entries that differ, one line each, for a failure message ("" when the same).
std::string Differences(const FolderState& before, const FolderState& after);
