// The program's entry: the start-up sequence and the endless frame loop.
#pragma once

// The start-up sequence and the endless frame loop; ends only by ProgramExit.
[[noreturn]] void ProgramEntry();
// Runs ProgramEntry from the game's start values and returns the exit code it ended with.
int RunProgram();
