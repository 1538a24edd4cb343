#include "hosts/common/quit_signals.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace {
volatile std::sig_atomic_t signalled = 0;
volatile std::sig_atomic_t interrupted = 0;
bool echoesControlKeys = false;  // standard output is a terminal that shows Ctrl+C as "^C"
bool echoedLineEnded = false;
int installs = 0;  // nested installs; the outermost one does the work
struct sigaction previousInterrupt {};
struct sigaction previousTerminate {};
struct sigaction previousHangUp {};
struct sigaction previousPipe {};
struct sigaction previousFileSize {};

void NoteQuit(int signal) {
  signalled = 1;
  if (signal == SIGINT) interrupted = 1;
}
}  // namespace

void InstallQuitSignals() {
  if (installs++ > 0) return;
  signalled = 0;
  interrupted = 0;
  echoedLineEnded = false;
  termios terminal{};
  echoesControlKeys = tcgetattr(STDOUT_FILENO, &terminal) == 0 &&
                      (terminal.c_lflag & ECHO) != 0 && (terminal.c_lflag & ECHOCTL) != 0;
  struct sigaction action {};
  action.sa_handler = NoteQuit;
  action.sa_flags = SA_RESTART;  // a trace or recording write under way is finished, not cut
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previousInterrupt);
  sigaction(SIGTERM, &action, &previousTerminate);
  // A closed terminal ends the game as SIGTERM does.
  sigaction(SIGHUP, &action, &previousHangUp);
  // A trace to a pipe nobody reads any more, or a file past `ulimit -f`: the write fails
  // (EPIPE, EFBIG) and the run ends saying so, instead of the signal killing it mid-line.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &previousPipe);
  sigaction(SIGXFSZ, &ignore, &previousFileSize);
}

void RestoreQuitSignals() {
  if (installs == 0 || --installs > 0) return;
  sigaction(SIGINT, &previousInterrupt, nullptr);
  sigaction(SIGTERM, &previousTerminate, nullptr);
  sigaction(SIGHUP, &previousHangUp, nullptr);
  sigaction(SIGPIPE, &previousPipe, nullptr);
  sigaction(SIGXFSZ, &previousFileSize, nullptr);
}

bool QuitSignalled() {
  if (signalled == 0) return false;
  // Here and not in the handler: the terminal may not have echoed the "^C" yet when the
  // signal arrives, and a line ended before it would leave it in front of the credit line.
  if (interrupted != 0 && echoesControlKeys && !echoedLineEnded) {
    echoedLineEnded = true;
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
  return true;
}
