// The one way every host runs the program.
#pragma once
#include <cstdint>

#include "machine/host_link.h"

// The program a host runs: returns its exit code (the game's RunProgram; tests pass their own).
using HostedProgram = int (*)();

// A host as the harness sees it: the machine's link, and a start once the machine is on.
class RunHost : public HostLink {
 public:
  // Called after the machine is switched on and linked, just before the program starts
  // (a window anchors its real time to the logical clock's 0 here).
  virtual void StartRun() {}
  // Whether the run takes Ctrl+C and SIGTERM for its own ending (a program in a terminal does;
  // a core inside a frontend leaves the process's signals to the frontend).
  virtual bool TakesQuitSignals() const { return true; }
};

// Switches the machine on with the run's starting time of day, links the host, catches the
// quit signals (where the host takes them) and runs the program; returns its exit code,
// ProgramExit's included. The host link and the signal handlers are undone however the
// program ends.
int RunHosted(RunHost& host, int64_t startHundredths, HostedProgram program);
