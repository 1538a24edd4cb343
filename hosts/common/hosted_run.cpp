/*
 * Resets the machine, links the host and runs the program, turning a thrown ProgramExit into an
 * ordinary return value.
 */
#include "hosts/common/hosted_run.h"

#include "hosts/common/quit_signals.h"
#include "machine/machine.h"
#include "machine/program_end.h"

int RunHosted(RunHost& host, int64_t startHundredths, HostedProgram program) {
  ResetMachine(startHundredths);
  SetHostLink(&host);
  const bool signals = host.TakesQuitSignals();
  if (signals) InstallQuitSignals();
  // Set up before StartRun, so the link is also undone when StartRun throws.
  struct Unlink {
    bool signals;
    ~Unlink() {
      if (signals) RestoreQuitSignals();
      SetHostLink(nullptr);
    }
  } unlink{signals};
  host.StartRun();
  try {
    return program();
  } catch (const ProgramExit& exit) {
    return exit.code;
  }
}
