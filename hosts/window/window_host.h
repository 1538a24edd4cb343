// The window host: the game in a desktop window, in real time.
#pragma once
#include <cstdint>

#include "hosts/common/host_options.h"
#include "hosts/common/hosted_run.h"

// Opens the window the options ask for and runs the program in it from the given time of
// day; returns the program's exit code, or 1 when the window cannot be opened.
int RunWindowHost(const HostOptions& options, int64_t startHundredths, HostedProgram program);
