// The stop report: how a file failure ends the program.
#pragma once

// The stop report for a file failure: the message and "Hit any key to return to system",
// shown to the player and written to standard error (with the name of the file the failure
// concerns in front of the message, when there is one), a key awaited where a player can press
// one, then the program ends with a non-zero exit code.
[[noreturn]] void StopReport(const char* message);
