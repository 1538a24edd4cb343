#include "hosts/common/quit_signals.h"

#include <csignal>

namespace {
volatile std::sig_atomic_t signalled = 0;
struct sigaction previousInterrupt {};
struct sigaction previousTerminate {};

void NoteQuit(int) { signalled = 1; }
}  // namespace

void InstallQuitSignals() {
  signalled = 0;
  struct sigaction action {};
  action.sa_handler = NoteQuit;
  action.sa_flags = SA_RESTART;  // a trace or recording write under way is finished, not cut
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previousInterrupt);
  sigaction(SIGTERM, &action, &previousTerminate);
}

void RestoreQuitSignals() {
  sigaction(SIGINT, &previousInterrupt, nullptr);
  sigaction(SIGTERM, &previousTerminate, nullptr);
}

bool QuitSignalled() { return signalled != 0; }
