// brakkel: parses the command line, prepares the run (data folder, trace, recording) and
// hands the game to the window host or the headless host.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "game/frame_trace.h"
#include "game/screens.h"
#include "hosts/common/host_options.h"
#include "hosts/common/launch_directory.h"
#include "hosts/common/script.h"
#include "platform/keyboard_machine.h"
#include "platform/logical_clock.h"
#include "platform/time_of_day.h"

namespace {

constexpr int USAGE_EXIT_CODE = 2;
constexpr int FAILURE_EXIT_CODE = 1;

std::string recordPath;
ScriptRecorder recorder;

void RecordKeyEvent(int64_t logicalMs, KeyId id, bool down) {
  recorder.KeyEvent(logicalMs, id, down);
}

// The recording starts once the host has set the run's starting time of day.
int RecordedProgram() {
  std::string error;
  if (!recorder.Open(recordPath, StartTimeOfDay(), error)) {
    std::fprintf(stderr, "brakkel: %s\n", error.c_str());
    return USAGE_EXIT_CODE;
  }
  SetKeyEventObserver(RecordKeyEvent);
  return RunProgram();
}

// Refuses a recording that could not be written before any window opens.
bool CanWrite(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) {
    std::fprintf(stderr, "brakkel: cannot write the recording %s: %s\n", path.c_str(),
                 std::strerror(errno));
    return false;
  }
  std::fclose(file);
  return true;
}

int Run(int argc, char** argv) {
  bool exitNow = false;
  int exitCode = 0;
  HostOptions options = ParseHostOptions(argc, argv, exitNow, exitCode);
  if (exitNow) return exitCode;

  RememberLaunchDirectory();
  options.scriptPath = FromLaunchDirectory(options.scriptPath);
  options.recordPath = FromLaunchDirectory(options.recordPath);
  options.tracePath = FromLaunchDirectory(options.tracePath);

  if (!options.dataDir.empty() && chdir(options.dataDir.c_str()) != 0) {
    std::fprintf(stderr, "brakkel: cannot change to the data folder %s: %s\n",
                 options.dataDir.c_str(), std::strerror(errno));
    return USAGE_EXIT_CODE;
  }
  if (!options.tracePath.empty()) {
    std::string error;
    // In a window the trace can be watched as the game plays.
    if (!OpenFrameTrace(options.tracePath, error, !options.headless)) {
      std::fprintf(stderr, "brakkel: cannot write the trace %s: %s\n",
                   options.tracePath.c_str(), error.c_str());
      return USAGE_EXIT_CODE;
    }
  }
  HostedProgram program = RunProgram;
  if (!options.recordPath.empty()) {
    if (!CanWrite(options.recordPath)) return USAGE_EXIT_CODE;
    recordPath = options.recordPath;
    program = RecordedProgram;
  }

  const int code = options.headless ? RunHeadlessHost(options, program)
                                    : RunWindowHost(options, program);
  SetKeyEventObserver(nullptr);
  recorder.End(LogicalMs());
  recorder.Close();
  CloseFrameTrace();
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
