/*
 * Ends the program by throwing; a quit request runs any handler first.
 */
#include "machine/program_end.h"

namespace {
QuitHandler quitHandler = nullptr;
}  // namespace

void EndProgramWithCode(int code) { throw ProgramExit{code}; }

void SetQuitHandler(QuitHandler handler) { quitHandler = handler; }

void RequestQuit() {
  // If the handler returns, the exit code is 0.
  if (quitHandler) quitHandler();
  EndProgramWithCode(0);
}
