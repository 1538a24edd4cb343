/*
 * Finds a file's temporaries by name in its folder and reads the first that opens, else the file
 * itself.
 */
#include "tests/support/written_files.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool ReadWhole(const fs::path& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  text = bytes.str();
  return true;
}

}  // namespace

std::vector<fs::path> TemporariesBeside(const fs::path& file) {
  const std::string prefix = "." + file.filename().string() + ".";
  std::vector<fs::path> found;
  std::error_code error;
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  // With the error code, a folder that cannot be opened yields no entries instead of throwing.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    // Exactly six characters must follow the prefix: for a.png, .a.png.Ab12Cd matches (7 + 6 =
    // 13), .a.png.tmp does not.
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0) {
      found.push_back(entry.path());
    }
  }
  return found;
}

std::string WrittenSoFar(const fs::path& file) {
  std::string text;
  // A temporary renamed into place between the look and the read is read as the file.
  for (const fs::path& temporary : TemporariesBeside(file)) {
    // An empty temporary counts as read, so "" is returned even when the file has content.
    if (ReadWhole(temporary, text)) return text;
  }
  if (ReadWhole(file, text)) return text;
  return "";
}
