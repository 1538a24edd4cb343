// brakkel: parses the command line, prepares the run (level set, data folder, script, trace,
// recording, the starting time of day) and hands the game to the window host or the headless
// host.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "game/frame_trace.h"
#include "game/program_entry.h"
#include "hosts/common/game_folder.h"
#include "hosts/common/host_options.h"
#include "hosts/common/launch_directory.h"
#include "hosts/common/quit_signals.h"
#include "hosts/common/real_time.h"
#include "hosts/common/script.h"
#include "hosts/common/script_player.h"
#include "hosts/headless/headless_host.h"
#include "hosts/window/window_host.h"
#include "levels/level_data.h"
#include "levels/level_set.h"
#include "machine/dos_files.h"
#include "machine/host_keyboard.h"
#include "machine/logical_clock.h"
#include "machine/program_end.h"

namespace {

constexpr int USAGE_EXIT_CODE = 2;
constexpr int FAILURE_EXIT_CODE = 1;

ScriptRecorder recorder;

// A write that fails ends the run there: what follows could not be recorded.
void RecordKeyEvent(int64_t logicalMs, KeyId id, bool down) {
  if (recorder.KeyEvent(logicalMs, id, down)) return;
  std::fprintf(stderr, "brakkel: %s\n", recorder.Failure().c_str());
  throw ProgramExit{FAILURE_EXIT_CODE};
}

bool ReadScript(const std::string& path, Script& script) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "brakkel: cannot read the script %s: %s\n", path.c_str(),
                 std::strerror(errno));
    return false;
  }
  std::string error;
  // A shared script's shots stay in the folder the game was started in.
  if (!ParseScript(in, script, error) || !CheckShotFolders(script, error)) {
    std::fprintf(stderr, "brakkel: script %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

// Reads and checks the level set in the file (named as shown), said on standard error when it
// cannot be played.
// Only a set's most bytes and one more are read: a larger file is refused without reading it.
bool ReadLevelSet(const std::string& path, const std::string& shown, LevelSet& set) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    std::fprintf(stderr, "brakkel: cannot read the level set %s: %s\n", shown.c_str(),
                 std::strerror(errno));
    return false;
  }
  std::string text(MAX_LEVEL_SET_BYTES + 1, '\0');
  const size_t got = std::fread(text.data(), 1, text.size(), file);
  const int readError = std::ferror(file) ? errno : 0;
  std::fclose(file);
  if (readError != 0) {
    std::fprintf(stderr, "brakkel: cannot read the level set %s: %s\n", shown.c_str(),
                 std::strerror(readError));
    return false;
  }
  if (got > MAX_LEVEL_SET_BYTES) {
    std::fprintf(stderr, "brakkel: %s: larger than %zu bytes; a level set has at most %zu\n",
                 shown.c_str(), MAX_LEVEL_SET_BYTES, MAX_LEVEL_SET_BYTES);
    return false;
  }
  text.resize(got);
  LevelSetProblem problem;
  if (!ParseLevelSet(text, set, problem)) {
    if (problem.line == 0) {
      std::fprintf(stderr, "brakkel: %s: %s\n", shown.c_str(), problem.message.c_str());
    } else {
      std::fprintf(stderr, "brakkel: %s:%lld: %s\n", shown.c_str(),
                   static_cast<long long>(problem.line), problem.message.c_str());
    }
    return false;
  }
  return true;
}

// The levels to play and the one to start at; false, said, when they cannot be.
bool ChooseLevels(const HostOptions& options, const std::string& shownLevelsPath) {
  if (!options.levelsPath.empty()) {
    LevelSet set;
    if (!ReadLevelSet(options.levelsPath, shownLevelsPath, set)) return false;
    PlayLevelSet(set);
  }
  if (options.startLevel > LevelCountInPlay()) {
    const int count = LevelCountInPlay();
    const std::string levels = std::to_string(count) + (count == 1 ? " level" : " levels");
    if (options.levelsPath.empty()) {
      std::fprintf(stderr, "brakkel: option --level %d: the game has %s\n", options.startLevel,
                   levels.c_str());
    } else {
      std::fprintf(stderr, "brakkel: option --level %d: the set %s has %s\n",
                   options.startLevel, shownLevelsPath.c_str(), levels.c_str());
    }
    return false;
  }
  SetStartLevel(static_cast<int16_t>(options.startLevel));
  return true;
}

// Makes the game's bare file names lead to the folder the rule chooses; false, with the
// reason said, when there is none.
bool UseGameFolder(const HostOptions& options) {
  std::error_code error;
  const std::filesystem::path current = std::filesystem::current_path(error);
  const std::filesystem::path program = ProgramFolder();
  const GameFolder games = ChooseGameFolder(options.dataDir, current, program);
  switch (games.kind) {
    case GameFolder::Kind::Named:
      if (chdir(options.dataDir.c_str()) != 0) {
        std::fprintf(stderr, "brakkel: cannot change to the data folder %s: %s\n",
                     options.dataDir.c_str(), std::strerror(errno));
        return false;
      }
      return true;
    case GameFolder::Kind::Current: return true;
    case GameFolder::Kind::ProgramFiles: {
      std::string error;
      if (DosUseFolder(games.folder.c_str(), error, true)) return true;
      std::fprintf(stderr, "brakkel: cannot read the game's files in %s: %s\n",
                   games.folder.c_str(), error.c_str());
      return false;
    }
    case GameFolder::Kind::None: break;
  }
  std::string looked;
  for (const std::filesystem::path& folder : ProgramFileFolders(program)) {
    looked += (looked.empty() ? "" : " or ") + folder.string();
  }
  std::fprintf(stderr,
               "brakkel: the game's files are neither in the current folder %s nor in %s; "
               "start it in a folder that holds them, or name one with --data DIR\n",
               current.c_str(), looked.empty() ? "a folder beside the program" : looked.c_str());
  return false;
}

int Run(int argc, char** argv) {
  bool exitNow = false;
  int exitCode = 0;
  HostOptions options = ParseHostOptions(argc, argv, exitNow, exitCode);
  if (exitNow) return exitCode;

  RememberLaunchDirectory();
  // Named in messages as the player wrote it.
  const std::string shownLevelsPath = options.levelsPath;
  options.levelsPath = FromLaunchDirectory(options.levelsPath);
  options.scriptPath = FromLaunchDirectory(options.scriptPath);
  options.recordPath = FromLaunchDirectory(options.recordPath);
  options.tracePath = FromLaunchDirectory(options.tracePath);

  // A script is read before anything opens, whichever host plays it.
  Script script;
  if (!options.scriptPath.empty() && !ReadScript(options.scriptPath, script)) {
    return USAGE_EXIT_CODE;
  }
  if (!ChooseLevels(options, shownLevelsPath)) return USAGE_EXIT_CODE;
  if (!UseGameFolder(options)) return USAGE_EXIT_CODE;
  // From the first file opened to the last one closed.
  struct QuitSignals {
    QuitSignals() { InstallQuitSignals(); }
    ~QuitSignals() { RestoreQuitSignals(); }
  } quitSignals;
  if (!options.tracePath.empty()) {
    std::string error;
    // In a window the trace can be watched as the game plays.
    if (!OpenFrameTrace(options.tracePath, error, !options.headless, true)) {
      std::fprintf(stderr, "brakkel: cannot write the trace %s: %s\n",
                   options.tracePath.c_str(), error.c_str());
      return USAGE_EXIT_CODE;
    }
  }
  // A script's run starts at its own time of day, a window's at the time it opens.
  const int64_t startHundredths =
      options.scriptPath.empty() ? TimeOfDayNowHundredths() : script.startHundredths;
  if (!options.recordPath.empty()) {
    std::string error;
    if (!recorder.Open(options.recordPath, startHundredths, error)) {
      std::fprintf(stderr, "brakkel: %s\n", error.c_str());
      return USAGE_EXIT_CODE;
    }
    SetKeyEventObserver(RecordKeyEvent);
  }

  int code = options.headless ? RunHeadlessHost(script, RunProgram)
                              : RunWindowHost(options, script, startHundredths, RunProgram);
  SetKeyEventObserver(nullptr);
  // A run whose recording or trace cannot be written whole ends in failure, whatever ended it.
  const bool failureSaid = !recorder.Failure().empty();
  if (!(recorder.End(LogicalMs()) && recorder.Close()) && !failureSaid) {
    std::fprintf(stderr, "brakkel: %s\n", recorder.Failure().c_str());
  }
  if (!recorder.Failure().empty() && code == 0) code = FAILURE_EXIT_CODE;
  if (!CloseFrameTrace() && code == 0) code = FAILURE_EXIT_CODE;
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "brakkel: internal failure: %s\n", failure.what());
    return FAILURE_EXIT_CODE;
  }
}
