// Ctrl+C and SIGTERM in the terminal: the handler only notes the request; the host ends the
// program at its next keyboard poll or retrace, as a closed window does.
#pragma once

// Installs the handlers; the previous ones come back with RestoreQuitSignals.
void InstallQuitSignals();
void RestoreQuitSignals();
bool QuitSignalled();
