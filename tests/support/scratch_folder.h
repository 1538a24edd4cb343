// A fresh folder in the temporary directory for what a test writes. It goes with the object,
// with all it holds, when the test ends, passed or failed.
//
// ctest ends a test at its TIMEOUT by SIGKILL, which leaves the folders behind. So a test
// program run with BRAKKEL_TEST_TIMEOUT=SECONDS (that TIMEOUT) takes itself as hung shortly
// before it: it says so, removes the folders it still has and exits with code 1.
#pragma once
#include <filesystem>
#include <string>

class ScratchFolder {
 public:
  // Makes <temporary directory>/brakkel-NAME-XXXXXX; throws when it cannot.
  explicit ScratchFolder(const std::string& name);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Removes a folder and all it holds, read-only folders and immutable files too, since tests
// leave them so; "" when it is gone, else what stood in the way.
std::string RemoveTree(const std::filesystem::path& folder);

// Sets or clears the immutable attribute (root cannot write an immutable file); false where
// the file system does not have it.
bool SetImmutable(const std::filesystem::path& path, bool on);
