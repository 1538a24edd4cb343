/*
 * Moves the process into a fresh temporary folder and writes files there by relative name,
 * aborting if either fails.
 */
#include "fuzz/fuzz_folder.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {
std::filesystem::path folder;

void RemoveFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}
}  // namespace

void EnterScratchFolder() {
  if (!folder.empty()) return;
  std::string pattern = (std::filesystem::temp_directory_path() / "brakkel-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0) {
    std::perror("brakkel fuzz: scratch folder");
    std::abort();
  }
  folder = pattern;
  // Registered after folder is constructed, so it runs before folder's destructor.
  std::atexit(RemoveFolder);
}

void WriteScratchFile(const std::string& name, const uint8_t* bytes, size_t size) {
  std::FILE* file = std::fopen(name.c_str(), "wb");
  // Zero bytes still leave an empty file; fclose is checked because buffered bytes may fail only
  // then.
  if (file == nullptr || std::fwrite(bytes, 1, size, file) != size || std::fclose(file) != 0) {
    std::perror(name.c_str());
    std::abort();
  }
}
