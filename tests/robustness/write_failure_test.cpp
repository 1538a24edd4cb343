// What the game writes when the disk will not take it: a recording, a trace or a shot that
// cannot be written ends the run with exit code 1 and a message naming the file and the
// reason, never by a signal; a recording or a shot is whole or absent (a file it would have
// replaced keeps what it held, and no temporary is left). The disk is filled by a limit on
// file sizes in the child (RLIMIT_FSIZE: with SIGXFSZ ignored a write past it fails with
// EFBIG, as on a full disk), by /dev/full, and by a pipe whose reader has gone.
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/brakkel_run.h"
#include "tests/support/written_files.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Enter taps every half second keep a game going for 50 minutes of logical time: far longer
// than a run that ends at its first failed write goes on.
constexpr long long SCRIPT_END_MS = 3'000'000;
std::string KeepPlaying() {
  std::string script;
  for (long long ms = 1000; ms < SCRIPT_END_MS; ms += 500) {
    script += std::to_string(ms) + " down Enter\n" + std::to_string(ms + 40) + " up Enter\n";
  }
  return script + std::to_string(SCRIPT_END_MS) + " quit\n";
}

// The children started while it lives may write no file beyond `bytes`. The limit is the
// test's own for that moment too, so nothing else is written meanwhile.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limited = saved_;
    limited.rlim_cur = bytes;
    set_ = setrlimit(RLIMIT_FSIZE, &limited) == 0;
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }
  bool set() const { return set_; }

 private:
  rlimit saved_{};
  bool set_ = false;
};

// The logical ms of the recording's closing "ms quit" line (-1 if it has none).
long long RecordedEnd(const std::string& recording) {
  const size_t last = recording.rfind(" quit\n");
  if (last == std::string::npos) return -1;
  const size_t start = recording.rfind('\n', last);
  return std::stoll(recording.substr(start == std::string::npos ? 0 : start + 1));
}

struct LimitedCase {
  const char* name;
  std::string script;
  std::vector<std::string> options;  // besides --headless --script play.txt --data data
  rlim_t limit;
  std::string file;     // the file that cannot be written
  std::string message;  // what standard error says
  bool keptWhole;       // a file written whole or not at all (so an old one is kept)
};

// Past the limit: the old file is kept and nothing is left beside it.
TEST(WriteFailure, PastTheFileSizeLimitTheRunEndsWithTheReasonAndNoCutFile) {
  const LimitedCase cases[] = {
      // The first line fits; the key events soon do not.
      {"recording", KeepPlaying(), {"--record", "rec.txt"}, 200, "rec.txt",
       "brakkel: cannot write the recording ", true},
      // The palette alone is 768 bytes.
      {"shot", "500 shot title.png\n1000 quit\n", {}, 512, "title.png",
       "brakkel: cannot write the screenshot ", true},
      // The lines buffered go out at the end and do not fit.
      // Three seconds of play, far more than the limit, go out at the end.
      {"trace at the end",
       "1000 down Enter\n1040 up Enter\n3000 down Enter\n3040 up Enter\n6000 quit\n",
       {"--trace", "trace.txt"}, 4096, "trace.txt", "brakkel: cannot write the trace ", false},
  };
  for (const LimitedCase& c : cases) {
    for (const bool existing : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (existing ? ", over an old file" : ", a new file"));
      BrakkelRunFolder run;
      run.Write("play.txt", c.script);
      const std::string old = "what was there before\n";
      if (existing) run.Write(c.file, old);
      std::vector<std::string> arguments = {"--headless", "--script", "play.txt", "--data",
                                            "data"};
      arguments.insert(arguments.end(), c.options.begin(), c.options.end());
      {
        FileSizeLimit limit(c.limit);
        ASSERT_TRUE(limit.set()) << "cannot limit file sizes: " << std::strerror(errno);
        ASSERT_GT(run.Start(arguments), 0);
      }
      EXPECT_EQ(run.Wait(), 1) << "standard error:\n" << run.err();
      const std::string named = c.message + (run.folder() / c.file).string();
      EXPECT_NE(run.err().find(named), std::string::npos) << "looked for: " << named;
      EXPECT_NE(run.err().find(": File too large\n"), std::string::npos) << run.err();
      EXPECT_EQ(TemporariesBeside(run.folder() / c.file), std::vector<fs::path>{});
      if (c.keptWhole && existing) {
        EXPECT_EQ(run.Read(c.file), old);
      } else if (c.keptWhole) {
        EXPECT_FALSE(run.Exists(c.file));
      }
    }
  }
}

// A trace on a full disk ends the run at the first block that does not go out, not at the
// end of the script; the recording beside it is whole and ends where the run did.
TEST(WriteFailure, ATraceOnAFullDiskEndsTheRunWhereTheWriteFailed) {
  BrakkelRunFolder run;
  run.Write("play.txt", KeepPlaying());
  EXPECT_EQ(run.Run("--headless --script play.txt --data data --trace /dev/full --record rec.txt"),
            1)
      << "standard error:\n"
      << run.err();
  EXPECT_NE(run.err().find("brakkel: cannot write the trace /dev/full: No space left on device"),
            std::string::npos)
      << run.err();
  const long long end = RecordedEnd(run.Read("rec.txt"));
  EXPECT_GT(end, 0) << run.Read("rec.txt");
  EXPECT_LT(end, SCRIPT_END_MS / 2) << "the run went on after its trace could not be written";
}

// The trace goes to a FIFO whose reader reads a little and goes: the next write finds a pipe
// nobody reads (EPIPE), which ends the run with its reason instead of killing it.
TEST(WriteFailure, ATraceToAPipeWhoseReaderHasGoneEndsTheRunWithTheError) {
  BrakkelRunFolder run;
  run.Write("play.txt", KeepPlaying());
  const fs::path fifoPath = run.folder() / "trace.fifo";
  ASSERT_EQ(mkfifo(fifoPath.c_str(), 0644), 0);
  ASSERT_GT(run.Start({"--headless", "--script", "play.txt", "--data", "data", "--trace",
                       "trace.fifo", "--record", "rec.txt"}),
            0);
  {
    const int fifo = open(fifoPath.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fifo, 0);
    // The headless trace goes out in large blocks: the first bytes come once one is full.
    pollfd ready{fifo, POLLIN, 0};
    const auto deadline = std::chrono::duration_cast<std::chrono::milliseconds>(RUN_DEADLINE);
    const int polled = poll(&ready, 1, static_cast<int>(deadline.count()));
    char block[4096];
    const ssize_t got = polled > 0 ? read(fifo, block, sizeof block) : -1;
    close(fifo);
    ASSERT_GT(got, 0) << "waited " << RUN_DEADLINE.count()
                      << " s for the game to write its trace into the FIFO; standard error:\n"
                      << run.Read("err.txt");
  }
  EXPECT_EQ(run.Wait(), 1) << "standard error:\n" << run.err();
  const std::string named =
      "brakkel: cannot write the trace " + fifoPath.string() + ": Broken pipe";
  EXPECT_NE(run.err().find(named), std::string::npos) << run.err();
  EXPECT_GT(RecordedEnd(run.Read("rec.txt")), 0) << run.Read("rec.txt");
  EXPECT_EQ(TemporariesBeside(run.folder() / "rec.txt"), std::vector<fs::path>{});
}

}  // namespace
