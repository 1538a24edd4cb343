// Program end: unwinds to the entry point with an exit code instead of exiting deep inside.
#pragma once

struct ProgramExit {
  int code;
};

// Ends the program with the exit code (throws ProgramExit).
[[noreturn]] void EndProgramWithCode(int code);

// What a host's request to quit (window closed, Ctrl+C, SIGTERM) runs: the game installs
// its own ending; without one the program ends with exit code 0.
using QuitHandler = void (*)();
void SetQuitHandler(QuitHandler handler);
[[noreturn]] void RequestQuit();
