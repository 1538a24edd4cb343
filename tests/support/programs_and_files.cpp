/*
 * Looks programs up in PATH folder by folder and reads files as raw bytes, with an empty string as
 * the answer on failure.
 */
#include "tests/support/programs_and_files.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

std::string FindOnPath(const std::string& program) {
  // Returned without a look at the disk.
  if (program.find('/') != std::string::npos) return program;
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  std::stringstream folders(path);
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string candidate = folder + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

bool OnPath(const std::string& program) { return !FindOnPath(program).empty(); }

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A stream that did not open yields no characters, hence "".
  return std::string(std::istreambuf_iterator<char>(in), {});
}
