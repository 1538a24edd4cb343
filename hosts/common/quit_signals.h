// Ctrl+C, SIGTERM and SIGHUP (a closed terminal): the handler only notes the request; the
// host ends the program at its next keyboard poll or retrace, as a closed window does.
// SIGPIPE and SIGXFSZ are ignored, so that a write they would have cut short fails instead.
#pragma once

// Installs the handlers; the previous ones come back with RestoreQuitSignals. The calls nest
// and only the outermost pair counts, so that a program which still writes its files after
// the run (the trace's last lines) keeps the signals from cutting them.
void InstallQuitSignals();
void RestoreQuitSignals();
// Whether a quit was asked for. The first time it answers yes to a Ctrl+C typed where the
// game's output goes, it ends the line the terminal echoed "^C" on, so that what the game
// prints on its way out (the credit line) stands on a line of its own.
bool QuitSignalled();
