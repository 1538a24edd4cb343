/*
 * Takes a snapshot of a folder's direct entries, keyed by name, and compares two such snapshots as
 * text. StateOf describes each entry without following links and hashes regular files only; what
 * lies inside a subfolder is not looked at. Differences then needs just the two maps, not the
 * disk.
 */
#include "tests/support/run_folder_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr uint64_t FNV_BASIS = 14695981039346656037ull;

// FNV-1a over the file's bytes, read in blocks.
uint64_t HashOf(const fs::path& path) {
  uint64_t hash = FNV_BASIS;
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  // 0 marks a file that cannot be opened; an empty one gives FNV_BASIS, so the two stay apart.
  if (fd < 0) return 0;
  unsigned char block[1 << 16];
  ssize_t n = 0;
  while ((n = read(fd, block, sizeof block)) > 0) {
    for (ssize_t i = 0; i < n; ++i) hash = (hash ^ block[i]) * 1099511628211ull;
  }
  close(fd);
  return hash;
}

std::string Describe(const EntryState& e) {
  return std::string(1, e.kind) + " size " + std::to_string(e.size) + " hash " +
         std::to_string(e.hash) + (e.target.empty() ? "" : " -> " + e.target);
}

}  // namespace

EntryState EmptyFile() {
  EntryState e;
  e.kind = 'f';
  // With no bytes to mix in, HashOf returns its starting value.
  e.hash = FNV_BASIS;
  return e;
}

FolderState StateOf(const fs::path& folder) {
  FolderState state;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    EntryState e;
    struct stat status {};
    // Unlike stat, this describes a link itself, so a dangling one is recorded too.
    lstat(entry.path().c_str(), &status);
    if (S_ISLNK(status.st_mode)) {
      e.kind = 'l';
      e.target = fs::read_symlink(entry.path()).string();
    } else if (S_ISDIR(status.st_mode)) {
      e.kind = 'd';
    } else if (S_ISFIFO(status.st_mode)) {
      e.kind = 'p';
    } else if (S_ISREG(status.st_mode)) {
      e.kind = 'f';
      e.size = static_cast<uintmax_t>(status.st_size);
      e.hash = HashOf(entry.path());
    }
    state[entry.path().filename().string()] = e;
  }
  return state;
}

std::string Differences(const FolderState& before, const FolderState& after) {
  std::string text;
  for (const auto& [name, e] : before) {
    const auto it = after.find(name);
    if (it == after.end()) {
      text += name + ": gone (was " + Describe(e) + ")\n";
    } else if (!(it->second == e)) {
      text += name + ": " + Describe(e) + " became " + Describe(it->second) + "\n";
    }
  }
  // Names in both maps were compared above; only new ones are left to report.
  for (const auto& [name, e] : after) {
    if (!before.count(name)) text += name + ": new, " + Describe(e) + "\n";
  }
  return text;
}
