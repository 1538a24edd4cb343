// The per-frame trace in its one-line key=value form, through a large stdio buffer (flushed
// at each line when it is to be read while the game runs).
#include "game/frame_trace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "game/controls.h"
#include "game/game_state.h"
#include "game/next_random.h"
#include "machine/logical_clock.h"
#include "machine/program_end.h"

namespace {

constexpr size_t TRACE_BUFFER_BYTES = 1 << 20;
constexpr int FIELD_CELLS = FIELD_ROWS * FIELD_COLUMNS;

std::FILE* traceFile = nullptr;
char traceBuffer[TRACE_BUFFER_BYTES];
std::string tracePath;
bool failureEnds = false;
bool traceFailed = false;  // a write failed and was said; the trace is closed

void WritePads() {
  for (int i = 1; i <= PAD_SEGMENTS; ++i)
    std::fprintf(traceFile, i == 1 ? "%d" : ",%d", PadRing[i].trackPos);
}

void WriteChain() {
  if (GameState.chainLength <= 0) {
    std::fputc('-', traceFile);
    return;
  }
  for (int entry = 1; entry <= GameState.chainLength; ++entry)
    std::fprintf(traceFile, entry == 1 ? "%d:%d" : ",%d:%d", ColourChain[entry].row,
                 ColourChain[entry].column);
}

void WriteField() {
  char digits[FIELD_CELLS + 1];
  int k = 0;
  for (int row = 1; row <= FIELD_ROWS; ++row)
    for (int column = 1; column <= FIELD_COLUMNS; ++column)
      digits[k++] = static_cast<char>('0' + BlockField[row][column]);
  digits[k] = '\0';
  std::fputs(digits, traceFile);
}

constexpr int TRACE_FAILURE_EXIT_CODE = 1;

// Says the failure once and lets the file go: what is still buffered can go nowhere.
void TraceFailed(int error) {
  std::fprintf(stderr, "brakkel: cannot write the trace %s: %s\n", tracePath.c_str(),
               std::strerror(error != 0 ? error : EIO));
  std::fclose(traceFile);
  traceFile = nullptr;
  traceFailed = true;
}

// The file, open for writing and emptied, held by this trace alone: a second writer (a
// frontend's second core for run-ahead, in the same process, or another program) would write
// its lines over the first's. The lock goes with the file's closing. -1 with the reason in
// error when it cannot be had.
int OpenOnlyWriter(const std::string& path, std::string& error) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = std::strerror(errno);
    return -1;
  }
  // A file system without locks writes unguarded, as before.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    close(fd);
    error = "another game is writing it (a second core in this process, or another program)";
    return -1;
  }
  // Emptied only once it is ours; a FIFO has nothing to empty.
  struct stat status {};
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && ftruncate(fd, 0) != 0) {
    error = std::strerror(errno);
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool OpenFrameTrace(const std::string& path, std::string& error, bool lineByLine,
                    bool failureEndsProgram) {
  CloseFrameTrace();
  const int fd = OpenOnlyWriter(path, error);
  if (fd < 0) return false;
  traceFile = fdopen(fd, "w");
  if (traceFile == nullptr) {
    error = std::strerror(errno);
    close(fd);
    return false;
  }
  std::setvbuf(traceFile, traceBuffer, lineByLine ? _IOLBF : _IOFBF, sizeof traceBuffer);
  tracePath = path;
  // A trace numbers its frames from 1 (hosts open it before the program starts).
  program.play.traceFrame = 0;
  failureEnds = failureEndsProgram;
  traceFailed = false;
  return true;
}

bool CloseFrameTrace() {
  const bool failedBefore = traceFailed;
  traceFailed = false;
  if (traceFile == nullptr) return !failedBefore;
  errno = 0;
  if (std::fflush(traceFile) != 0 || std::ferror(traceFile) != 0) {
    TraceFailed(errno);
    traceFailed = false;
    return false;
  }
  if (std::fclose(traceFile) != 0) {
    traceFile = nullptr;
    std::fprintf(stderr, "brakkel: cannot write the trace %s: %s\n", tracePath.c_str(),
                 std::strerror(errno));
    return false;
  }
  traceFile = nullptr;
  return true;
}

void FlushFrameTrace() {
  if (traceFile != nullptr) std::fflush(traceFile);
}

void WriteFrameTrace() {
  // Counted whether or not a trace is open, so that a saved state is the same either way.
  ++program.play.traceFrame;
  if (traceFile == nullptr) return;
  errno = 0;
  std::fprintf(traceFile,
               "f=%lld t=%lld key=%u lvl=%d lives=%d x=%.9g y=%.9g dx=%.9g dy=%.9g pd=%d hc=%d "
               "r=%d pads=",
               static_cast<long long>(program.play.traceFrame),
               static_cast<long long>(LogicalMs()), unsigned{controlsScancode},
               GameState.levelNumber, GameSettings.lives, static_cast<double>(GameState.ballX),
               static_cast<double>(GameState.ballY), static_cast<double>(GameState.ballDX),
               static_cast<double>(GameState.ballDY), GameState.padDelta, GameState.padHitCountdown,
               GameState.padRadius);
  WritePads();
  std::fputs(" chain=", traceFile);
  WriteChain();
  std::fputs(" field=", traceFile);
  WriteField();
  std::fprintf(traceFile, " rs=%u gam=%.9g spd=%d wr=%d br=%d pr=%d\n", unsigned{randomState},
               static_cast<double>(GameSettings.brightness), GameSettings.padSpeed,
               GameSettings.wallRandomness, GameSettings.blockRandomness,
               GameSettings.padRoundness);
  // The buffer goes out when full (or at each line): that is where a full disk or a closed
  // pipe shows.
  if (std::ferror(traceFile) == 0) return;
  TraceFailed(errno);
  if (failureEnds) EndProgramWithCode(TRACE_FAILURE_EXIT_CODE);
}
