#include "hosts/common/game_folder.h"

#include <system_error>

#include "assets/game_files.h"

namespace fs = std::filesystem;

namespace {

// The build writes the game's files into run/ beside the program; an install puts them where
// the build was told (BRAKKEL_INSTALLED_FILES, from the program's folder).
constexpr const char* BUILD_FILES_FOLDER = "run";

bool HoldsEvery(const fs::path& folder) {
  for (const char* name : GAME_FILE_NAMES) {
    std::error_code error;
    if (!fs::is_regular_file(folder / name, error)) return false;
  }
  return true;
}

}  // namespace

// Anything by one of the names counts, a folder, a FIFO or a broken link too: the game then
// reports it as the original would, instead of quietly playing with other files. Only looked
// at, never opened, so a FIFO cannot hold the choice up.
bool HoldsAnyGameFile(const fs::path& folder) {
  for (const char* name : GAME_FILE_NAMES) {
    std::error_code error;
    if (fs::exists(fs::symlink_status(folder / name, error))) return true;
  }
  return false;
}

std::vector<fs::path> ProgramFileFolders(const fs::path& programFolder) {
  if (programFolder.empty()) return {};
  return {programFolder / BUILD_FILES_FOLDER,
          (programFolder / BRAKKEL_INSTALLED_FILES).lexically_normal()};
}

GameFolder ChooseGameFolder(const std::string& dataOption, const fs::path& current,
                            const fs::path& programFolder) {
  if (!dataOption.empty()) return {GameFolder::Kind::Named, dataOption};
  if (HoldsAnyGameFile(current)) return {GameFolder::Kind::Current, current};
  for (const fs::path& folder : ProgramFileFolders(programFolder)) {
    if (HoldsEvery(folder)) return {GameFolder::Kind::ProgramFiles, folder};
  }
  return {GameFolder::Kind::None, {}};
}

fs::path ProgramFolder() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return program.parent_path();
}
