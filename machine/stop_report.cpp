// The stop report for a file failure: the message in text mode and on standard error (there
// after the name of the file), a key awaited where a player can press one, then the program
// ends with exit code 1.
#include "machine/stop_report.h"

#include <cstdio>
#include <string>

#include "machine/dos_files.h"
#include "machine/host_link.h"
#include "machine/keyboard.h"
#include "machine/program_end.h"
#include "machine/video_bios.h"

namespace {
constexpr const char* HIT_ANY_KEY = "Hit any key to return to system";
constexpr int FAILURE_EXIT_CODE = 1;

[[noreturn]] void EndAsFailure() { EndProgramWithCode(FAILURE_EXIT_CODE); }
}  // namespace

void StopReport(const char* message) {
  // The screen has the game's own two lines; standard error also says which file it was,
  // for whoever reads it there.
  const std::string fileName = DosTakeFailedFileName();
  DosClose();  // as DOS closes a program's files when it ends; nothing to report if none
  BiosSetMode(BIOS_MODE_TEXT_80X25);
  BiosPrintLine(message);
  BiosPrintLine(HIT_ANY_KEY);
  if (!fileName.empty()) std::fprintf(stderr, "%s: ", fileName.c_str());
  std::fprintf(stderr, "%s\n%s\n", message, HIT_ANY_KEY);
  std::fflush(stderr);
  // Closing the window while the report is up must not turn the failure into a success.
  SetQuitHandler(EndAsFailure);
  if (Host().StopReportWaitsForKey()) {
    try {
      while (TakeKey().empty()) {
      }
    } catch (const ProgramExit& exit) {
      EndProgramWithCode(exit.code != 0 ? exit.code : FAILURE_EXIT_CODE);
    }
  }
  EndAsFailure();
}
