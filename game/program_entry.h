// The program's entry: the start-up sequence and the endless frame loop.
#pragma once
#include <cstdint>

// The display mode the game plays in.
constexpr uint16_t PLAY_MODE = 4;

// The level a run starts at: 0, the default, starts at the title; 1 to the count in play goes
// straight to that level's start message with the default settings. Set before the program
// starts; a game over leads to the title and level 1 as ever.
void SetStartLevel(int16_t level);
int16_t StartLevel();

// The start-up sequence and the endless frame loop; ends only by ProgramExit.
[[noreturn]] void ProgramEntry();
// Runs ProgramEntry from the game's start values and returns the exit code it ended with.
int RunProgram();
// Runs the frame loop, from the top of a pass, on program state already in place (a game
// saved in the loop's retrace wait, restored), and returns the exit code it ended with.
int ResumeProgram();
