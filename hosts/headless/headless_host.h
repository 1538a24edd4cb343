// The headless host: a script played in virtual time.
#pragma once
#include "hosts/common/hosted_run.h"
#include "hosts/common/script.h"

// Runs the program on the script's key events and screenshots from its starting time of day;
// returns the program's exit code, or 1 when a screenshot cannot be written.
int RunHeadlessHost(const Script& script, HostedProgram program);
