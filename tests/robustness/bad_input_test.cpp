// The game executable against bad input and faults: asset files that are folders, FIFOs,
// dangling or looping links, immutable, empty, short or 100 MB; an immutable run folder; a
// missing data folder; bad script lines; traces and recordings that cannot be written; a
// flood of keys. Each run ends in a defined way and leaves the data folder as it was, but for
// the empty files the game creates for missing assets.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_folder_state.h"
#include "tests/support/brakkel_run.h"
#include "tests/support/waits.h"

namespace fs = std::filesystem;

namespace {

// Start a game, answer the level message, steer, back to the title, quit: every asset file
// is read on the way (the sprites, fundo.raw and the font at start-up, introbk.raw and
// intro.pal at each title, pal.pal when leaving for play).
constexpr const char* PLAY_SCRIPT =
    "1000 down Enter\n1050 up Enter\n"
    "3000 down Enter\n3050 up Enter\n"
    "3100 down Left\n4000 up Left\n"
    "4500 down Esc\n4550 up Esc\n"
    "6000 quit\n";
constexpr const char* PLAY_RUN = "--headless --script play.txt --data data --trace trace.txt";
constexpr const char* HIT_ANY_KEY = "Hit any key to return to system";

// The trace of the same script on the intact game files.
const std::string& BaselineTrace() {
  static const std::string trace = [] {
    BrakkelRunFolder run;
    run.Write("play.txt", PLAY_SCRIPT);
    if (run.Run(PLAY_RUN) != 0) return std::string("(the baseline run failed)");
    return run.Read("trace.txt");
  }();
  return trace;
}

enum class Fault { Folder, Fifo, DanglingLink, LinkLoop, Missing, Empty, Short, Huge, Immutable };

struct FaultCase {
  Fault fault;
  const char* name;
  int exitCode;
  const char* message;  // on standard error, for a stop report
};

constexpr FaultCase FAULTS[] = {
    {Fault::Folder, "Folder", 1, "Path/File access error"},
    {Fault::Fifo, "Fifo", 1, "Path/File access error"},
    {Fault::DanglingLink, "DanglingLink", 1, "Path not found"},
    {Fault::LinkLoop, "LinkLoop", 1, "Path/File access error"},
    {Fault::Missing, "Missing", 0, nullptr},
    {Fault::Empty, "Empty", 0, nullptr},
    {Fault::Short, "Short", 0, nullptr},
    {Fault::Huge, "Huge", 0, nullptr},
    {Fault::Immutable, "Immutable", 0, nullptr},
};

// A sprite read at start-up, the title picture read at every title, the play palette.
constexpr const char* FILES[] = {"ball.raw", "introbk.raw", "pal.pal"};

constexpr uintmax_t HUGE_SIZE = uintmax_t{100} << 20;

// The run folder's removal undoes the immutable attribute too.
class AssetFault : public ::testing::TestWithParam<std::tuple<FaultCase, const char*>> {
 protected:
  // False (and the test skipped) where the fault cannot be made here.
  static bool Make(Fault fault, const fs::path& file) {
    const fs::path name = file.filename();
    switch (fault) {
      case Fault::Folder: fs::remove(file); fs::create_directory(file); return true;
      case Fault::Fifo: fs::remove(file); return mkfifo(file.c_str(), 0644) == 0;
      case Fault::DanglingLink: fs::remove(file); fs::create_symlink("nowhere" / name, file); return true;
      case Fault::LinkLoop: fs::remove(file); fs::create_symlink(name, file); return true;
      case Fault::Missing: fs::remove(file); return true;
      case Fault::Empty: fs::resize_file(file, 0); return true;
      case Fault::Short: fs::resize_file(file, fs::file_size(file) / 2); return true;
      case Fault::Huge: fs::resize_file(file, HUGE_SIZE); return true;  // sparse past the art
      case Fault::Immutable: return SetImmutable(file, true);
    }
    return false;
  }
};

TEST_P(AssetFault, EndsInADefinedWayAndLeavesTheFilesAsTheyWere) {
  const auto& [fault, file] = GetParam();
  BrakkelRunFolder run;
  run.Write("play.txt", PLAY_SCRIPT);
  const fs::path path = run.data() / file;
  if (!Make(fault.fault, path)) GTEST_SKIP() << "cannot make the fault " << fault.name << " here";
  const FolderState before = StateOf(run.data());

  EXPECT_EQ(run.Run(PLAY_RUN), fault.exitCode) << run.err();

  FolderState expected = before;
  if (fault.fault == Fault::Missing) expected[file] = EmptyFile();
  EXPECT_EQ(Differences(expected, StateOf(run.data())), "");
  if (fault.message != nullptr) {
    EXPECT_NE(run.err().find(std::string(fault.message) + "\n" + HIT_ANY_KEY), std::string::npos)
        << run.err();
  } else {
    // The files change only the pictures: the game itself runs as on the intact files.
    EXPECT_EQ(run.Read("trace.txt"), BaselineTrace());
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryFault, AssetFault, ::testing::Combine(::testing::ValuesIn(FAULTS), ::testing::ValuesIn(FILES)),
    [](const auto& info) {
      std::string file = std::get<1>(info.param);
      file.erase(file.find('.'));
      return std::string(std::get<0>(info.param).name) + "_" + file;
    });

// As a normal user, who may only read it, a FIFO in place of the title palette would be
// opened for reading and waited on for a writer for ever; SIGTERM would not end that wait.
// The run is a child that becomes nobody when the test runs as root.
TEST(FifoForANormalUser, IsReportedAndTheRunEnds) {
  const passwd* nobody = getpwnam("nobody");
  if (getuid() == 0 && nobody == nullptr) GTEST_SKIP() << "root, and no user nobody to become";
  const uid_t uid = nobody != nullptr ? nobody->pw_uid : 0;
  const gid_t gid = nobody != nullptr ? nobody->pw_gid : 0;
  BrakkelRunFolder run;
  run.Write("play.txt", PLAY_SCRIPT);
  const fs::path fifo = run.data() / "intro.pal";
  fs::remove(fifo);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0444), 0);
  chmod(fifo.c_str(), 0444);
  chmod(run.folder().c_str(), 0777);  // for its out.txt and err.txt
  const FolderState before = StateOf(run.data());

  const std::string where = run.folder().string();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)) {
      _exit(126);
    }
    const int out = open((where + "/out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int err = open((where + "/err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (chdir(where.c_str()) != 0 || out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) {
      _exit(127);
    }
    execl(BRAKKEL_EXECUTABLE, BRAKKEL_EXECUTABLE, "--headless", "--script", "play.txt",
          "--data", "data", nullptr);
    _exit(127);
  }
  int status = 0;
  const bool ended = ReapBy(pid, std::chrono::steady_clock::now() + RUN_DEADLINE, status);
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  ASSERT_TRUE(ended) << "the run was still going after " << RUN_DEADLINE.count()
                     << " s; it printed:\n" << run.Read("err.txt");
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  if (WEXITSTATUS(status) == 126) GTEST_SKIP() << "cannot become nobody here";
  EXPECT_EQ(WEXITSTATUS(status), 1) << run.Read("err.txt");
  EXPECT_NE(run.Read("err.txt").find(std::string("intro.pal: Path/File access error\n") +
                                     HIT_ANY_KEY),
            std::string::npos)
      << run.Read("err.txt");
  EXPECT_EQ(Differences(before, StateOf(run.data())), "");
}

// With every file there, nothing needs writing: the game plays as ever.
TEST(ImmutableRunFolder, PlaysWhenNoFileIsMissing) {
  BrakkelRunFolder run;
  run.Write("play.txt", PLAY_SCRIPT);
  if (!SetImmutable(run.data(), true)) GTEST_SKIP() << "no immutable attribute on this file system";
  const FolderState before = StateOf(run.data());
  EXPECT_EQ(run.Run(PLAY_RUN), 0) << run.err();
  EXPECT_EQ(Differences(before, StateOf(run.data())), "");
  EXPECT_EQ(run.Read("trace.txt"), BaselineTrace());
}

// A missing file that cannot be created stops the program with the system's refusal.
TEST(ImmutableRunFolder, StopsWhenAMissingFileCannotBeCreated) {
  BrakkelRunFolder run;
  run.Write("play.txt", PLAY_SCRIPT);
  fs::remove(run.data() / "block3.raw");
  if (!SetImmutable(run.data(), true)) GTEST_SKIP() << "no immutable attribute on this file system";
  const FolderState before = StateOf(run.data());
  EXPECT_EQ(run.Run(PLAY_RUN), 1);
  EXPECT_NE(run.err().find(std::string("Permission denied\n") + HIT_ANY_KEY), std::string::npos)
      << run.err();
  EXPECT_EQ(Differences(before, StateOf(run.data())), "");
}

struct RefusedRun {
  const char* name;
  const char* script;     // written as play.txt
  const char* arguments;  // after --headless
  const char* message;    // on standard error
};

constexpr RefusedRun REFUSED[] = {
    {"MissingDataFolder", PLAY_SCRIPT, "--script play.txt --data nowhere",
     "cannot change to the data folder nowhere"},
    {"TraceInAMissingFolder", PLAY_SCRIPT, "--script play.txt --data data --trace nowhere/t.txt",
     "cannot write the trace"},
    {"TraceOnAFolder", PLAY_SCRIPT, "--script play.txt --data data --trace data",
     "cannot write the trace"},
    {"RecordingInAMissingFolder", PLAY_SCRIPT,
     "--script play.txt --data data --record nowhere/r.txt", "cannot write the recording"},
    {"MissingScript", PLAY_SCRIPT, "--script none.txt --data data", "cannot read the script"},
    {"KeyDownTwice", "1000 down Enter\n1100 down Enter\n", "--script play.txt --data data",
     "line 2: Enter is already down"},
    {"UpWithoutDown", "# a comment\n\n1000 up Left\n", "--script play.txt --data data",
     "line 3: Left is not down"},
    {"UnknownKey", "5 down Foo\n", "--script play.txt --data data", "line 1: unknown key 'Foo'"},
    {"TimeGoingBack", "10 quit\n5 quit\n", "--script play.txt --data data",
     "line 2: time 5 is earlier than 10"},
    {"TimeBeyondTheClock", "8640000001 quit\n", "--script play.txt --data data",
     "line 1: bad time '8640000001'"},
    {"BadStartTime", "# start 99999\n", "--script play.txt --data data", "line 1: bad start time"},
    {"Garbage", "1000 quit\n\x01\xff\xfe garbage\n", "--script play.txt --data data",
     "line 2: bad time"},
};

class RefusedRunTest : public ::testing::TestWithParam<RefusedRun> {};

// Refused before anything runs: a message that says what is wrong, exit code 2, nothing
// written into the data folder.
TEST_P(RefusedRunTest, SaysWhatIsWrongAndTouchesNothing) {
  const RefusedRun& c = GetParam();
  BrakkelRunFolder run;
  run.Write("play.txt", c.script);
  const FolderState before = StateOf(run.data());
  EXPECT_EQ(run.Run(std::string("--headless ") + c.arguments), 2);
  EXPECT_NE(run.err().find(c.message), std::string::npos) << run.err();
  EXPECT_EQ(Differences(before, StateOf(run.data())), "");
}

INSTANTIATE_TEST_SUITE_P(Each, RefusedRunTest, ::testing::ValuesIn(REFUSED),
                         [](const auto& info) { return std::string(info.param.name); });

// 10,000 key events within one logical second at the title: the 15-key buffer drops what it
// cannot hold, and the game goes on to start and play a level.
TEST(KeyFlood, TenThousandEventsInOneSecondThenAGame) {
  const char* keys[] = {"A", "B", "C", "1", "2", "Left", "Right", "F1"};
  std::string script;
  for (int i = 0; i < 5000; ++i) {
    const std::string ms = std::to_string(1000 + i / 5);
    const std::string key = keys[i % 8];
    script += ms + " down " + key + "\n" + ms + " up " + key + "\n";
  }
  script += "3000 down Enter\n3050 up Enter\n5000 down Enter\n5050 up Enter\n9000 quit\n";
  BrakkelRunFolder run;
  run.Write("play.txt", script);
  const FolderState before = StateOf(run.data());
  ASSERT_EQ(run.Run("--headless --script play.txt --data data --trace trace.txt"), 0) << run.err();
  const std::vector<TraceFrame> frames = ParseTrace(run.Read("trace.txt"));
  ASSERT_GT(frames.size(), 100u);
  EXPECT_EQ(frames.front().at("lvl"), "1");
  EXPECT_EQ(Differences(before, StateOf(run.data())), "");
}

}  // namespace
