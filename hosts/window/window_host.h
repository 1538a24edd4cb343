// The window host: the game in a desktop window, in real time.
#pragma once
#include <cstdint>

#include "hosts/common/host_options.h"
#include "hosts/common/hosted_run.h"
#include "hosts/common/script.h"

// Opens the window the options ask for and runs the program in it from the given time of
// day, playing the script in real time (an empty one plays nothing); returns the program's
// exit code (0 at the script's quit), or 1 when the window cannot be opened or a shot (the
// script's or PrintScreen's) cannot be written.
int RunWindowHost(const HostOptions& options, const Script& script, int64_t startHundredths,
                  HostedProgram program);
