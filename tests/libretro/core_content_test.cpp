// Content the core is handed: a file in a folder that holds none of the game's files is
// refused, on screen and in the log, and nothing is made there; a folder with any of them
// plays; a FIFO among them is the game's file error, not a wait, for a normal user too.
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/libretro/test_frontend.h"
#include "tests/support/brakkel_run.h"
#include "tests/support/run_folder_state.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/waits.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* HIT_ANY_KEY = "Hit any key to return to system";

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// A folder of notes, a notes file beside one of the game's files, one beside a folder by a
// game file's name: only the first is refused, and only there is nothing created.
TEST(CoreContent, AFolderWithoutTheGamesFilesIsRefusedAndLeftAsItWas) {
  struct Case {
    const char* what;
    std::vector<const char*> files;    // written into the folder before the load
    std::vector<const char*> folders;  // made there
    bool loads;
  };
  const Case cases[] = {
      {"notes alone", {"notes.txt"}, {}, false},
      {"notes and other notes", {"notes.txt", "todo.txt"}, {"old"}, false},
      {"notes beside one game file", {"notes.txt", "ball.raw"}, {}, true},
      {"notes beside a folder by a game file's name", {"notes.txt"}, {"pal.pal"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ScratchFolder scratch("content");
    for (const char* name : c.files) std::ofstream(scratch / name) << "notes";
    for (const char* name : c.folders) fs::create_directory(scratch / name);
    const FolderState before = StateOf(scratch.path());
    TestFrontend frontend;
    EXPECT_EQ(frontend.Load((scratch / "notes.txt").c_str()), c.loads) << Joined(frontend.LogLines());
    frontend.Run(10);
    frontend.Unload();
    if (c.loads) {
      EXPECT_NE(Differences(before, StateOf(scratch.path())), "")
          << "the game creates its missing files there, as the original did";
      EXPECT_TRUE(frontend.Messages().empty()) << Joined(frontend.Messages());
      continue;
    }
    EXPECT_EQ(Differences(before, StateOf(scratch.path())), "") << "nothing is created there";
    ASSERT_EQ(frontend.Messages().size(), 1u);
    EXPECT_NE(frontend.Messages()[0].find("notes.txt is not in a folder of the game's files"),
              std::string::npos)
        << frontend.Messages()[0];
    ASSERT_FALSE(frontend.LogLines().empty());
    EXPECT_NE(frontend.LogLines().back().find(scratch.path().string() +
                                              " holds none of the game's files"),
              std::string::npos)
        << frontend.LogLines().back();
    EXPECT_EQ(frontend.FramesShown(), 0) << "nothing plays";
  }
}

// A refused folder is forgotten: a load without content afterwards plays the built-in files
// and writes nothing into it.
TEST(CoreContent, ARefusedFolderLeavesTheNextLoadAsIfItHadNeverBeen) {
  const ScratchFolder scratch("content");
  std::ofstream(scratch / "notes.txt") << "notes";
  TestFrontend frontend;
  ASSERT_FALSE(frontend.Load((scratch / "notes.txt").c_str()));
  ASSERT_TRUE(frontend.Load());
  frontend.Run(120);
  EXPECT_GT(frontend.FramesShown(), 0);
  frontend.Unload();
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()), 1);
}

// A FIFO in place of the title palette, for a normal user (who may only read it, and whose
// open for reading would wait for a writer for ever): the game's file error, its exit code 1
// in the log, and the frontend asked to shut down. The core runs in a child that becomes
// nobody when the test runs as root, so that a wait cannot hold the test.
TEST(CoreContent, AFifoAmongTheFilesIsTheGamesFileErrorForANormalUser) {
  const passwd* nobody = getpwnam("nobody");
  if (getuid() == 0 && nobody == nullptr) GTEST_SKIP() << "root, and no user nobody to become";
  const uid_t uid = nobody != nullptr ? nobody->pw_uid : 0;
  const gid_t gid = nobody != nullptr ? nobody->pw_gid : 0;
  BrakkelRunFolder run;
  const fs::path fifo = run.data() / "intro.pal";
  fs::remove(fifo);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0444), 0);
  chmod(fifo.c_str(), 0444);
  chmod(run.folder().c_str(), 0755);
  const std::string content = (run.data() / "fundo.raw").string();
  const std::string logFile = (run.folder() / "log.txt").string();
  chmod(run.folder().c_str(), 0777);  // for the child's log

  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (getuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)) {
      _exit(126);
    }
    std::string seen;
    {
      TestFrontend frontend;
      seen += frontend.Load(content.c_str()) ? "loaded\n" : "refused\n";
      // The report waits for a key, as it does for a player.
      const auto reported = [&] {
        return Joined(frontend.LogLines()).find(HIT_ANY_KEY) != std::string::npos;
      };
      for (int frame = 0; frame < 600 && !reported(); ++frame) frontend.Run();
      seen += reported() ? "reported\n" : "no report\n";
      frontend.Tap(RETRO_DEVICE_ID_JOYPAD_A);
      for (int frame = 0; frame < 60 && !frontend.ShutdownAsked(); ++frame) frontend.Run();
      seen += frontend.ShutdownAsked() ? "shut down\n" : "still playing\n";
      seen += Joined(frontend.LogLines());
    }
    std::ofstream(logFile) << seen;
    _exit(0);
  }
  int status = 0;
  const bool ended = ReapBy(pid, std::chrono::steady_clock::now() + RUN_DEADLINE, status);
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  ASSERT_TRUE(ended) << "the core was still in its load or a frame after "
                     << RUN_DEADLINE.count() << " s";
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 126) GTEST_SKIP() << "cannot become nobody here";
  ASSERT_EQ(WEXITSTATUS(status), 0);
  const std::string seen = run.Read("log.txt");
  EXPECT_EQ(seen.rfind("loaded\nreported\nshut down\n", 0), 0u) << seen;
  EXPECT_NE(seen.find(std::string("Path/File access error\n") + HIT_ANY_KEY), std::string::npos)
      << seen;
  EXPECT_NE(seen.find("the game ended with exit code 1"), std::string::npos) << seen;
}

}  // namespace
