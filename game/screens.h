// The screen routines that the frame loop's steps call, and the program's entry.
#pragma once

void TitleScreen();      // ui/
void StartNextLevel();   // levels/
void LoseBall();         // levels/
[[noreturn]] void EndProgram();  // levels/

// The start-up sequence and the endless frame loop; ends only by ProgramExit.
[[noreturn]] void ProgramEntry();
// Runs ProgramEntry and returns the exit code it ended with.
int RunProgram();
