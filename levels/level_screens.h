// The screens between levels and after a lost ball.
#pragma once

// Builds the next level behind its "Entering Level" message; past the last level the program
// ends.
void StartNextLevel();
// One life less and its message; with the last life gone, the title screen at once.
void LoseBall();
