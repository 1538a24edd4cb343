// The built program started outside its run folder, as a new user starts it: from an empty
// folder and from the repository's root it plays with the build's files, to the same pictures
// as in the run folder itself, and writes nothing where it was started.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/brakkel_run.h"
#include "tests/support/run_folder_state.h"

namespace fs = std::filesystem;

namespace {

// The title, a level's message, and play with the pad turned: every file the game reads.
std::string Script(const fs::path& shots) {
  return "1000 shot " + (shots / "title.png").string() +
         "\n"
         "1500 down Enter\n1550 up Enter\n"
         "2500 shot " +
         (shots / "message.png").string() +
         "\n"
         "3500 down Space\n3550 up Space\n"
         "5000 down Right\n5800 up Right\n"
         "6000 shot " +
         (shots / "play.png").string() + "\n6500 quit\n";
}

// Runs brakkel in the folder, its output kept in the scratch folder; a run still going at
// RUN_DEADLINE is ended (exit code 124).
int RunIn(const fs::path& folder, const BrakkelRunFolder& scratch, const std::string& arguments) {
  const std::string command = "cd '" + folder.string() + "' && timeout -k 2 " +
                              std::to_string(RUN_DEADLINE.count()) + " '" BRAKKEL_EXECUTABLE "' " +
                              arguments + " >'" + (scratch.folder() / "out.txt").string() +
                              "' 2>'" + (scratch.folder() / "err.txt").string() + "'";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StartedElsewhere, PlaysWithTheBuildsFilesAndWritesNothingThere) {
  BrakkelRunFolder scratch;
  for (const char* name : {"reference", "empty", "root", "started-in"}) {
    fs::create_directory(scratch.folder() / name);
  }
  scratch.Write("reference.txt", Script(scratch.folder() / "reference"));
  ASSERT_EQ(RunIn(BRAKKEL_GAME_DIR, scratch,
                  "--headless --script '" + (scratch.folder() / "reference.txt").string() + "'"),
            0)
      << scratch.Read("err.txt");

  struct Case {
    const char* what;
    fs::path folder;
    const char* shots;
  };
  const Case cases[] = {
      {"an empty folder", scratch.folder() / "started-in", "empty"},
      {"the repository's root", BRAKKEL_SOURCE_DIR, "root"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string script = std::string(c.shots) + ".txt";
    scratch.Write(script, Script(scratch.folder() / c.shots));
    const FolderState before = StateOf(c.folder);
    EXPECT_EQ(RunIn(c.folder, scratch,
                    "--headless --script '" + (scratch.folder() / script).string() + "'"),
              0)
        << scratch.Read("err.txt");
    EXPECT_EQ(scratch.Read("err.txt"), "");
    EXPECT_EQ(Differences(before, StateOf(c.folder)), "") << "nothing written where it started";
    for (const char* shot : {"title.png", "message.png", "play.png"}) {
      const std::string picture = scratch.Read(fs::path(c.shots) / shot);
      EXPECT_FALSE(picture.empty()) << shot;
      EXPECT_TRUE(picture == scratch.Read(fs::path("reference") / shot))
          << shot << " differs from the one played in " << BRAKKEL_GAME_DIR;
    }
  }
  EXPECT_TRUE(fs::is_empty(scratch.folder() / "started-in"));
}

// A copy of the program with no files beside it, started in an empty folder: it says where it
// looked and what to do, and creates nothing.
TEST(StartedElsewhere, WithNoGameFilesAnywhereItSaysWhereItLooked) {
  BrakkelRunFolder scratch;
  fs::create_directories(scratch.folder() / "copy" / BRAKKEL_INSTALL_PROGRAM_DIR);
  fs::create_directory(scratch.folder() / "empty");
  const fs::path copy = scratch.folder() / "copy" / BRAKKEL_INSTALL_PROGRAM_DIR / "brakkel";
  fs::copy_file(BRAKKEL_EXECUTABLE, copy);
  const std::string command = "cd '" + (scratch.folder() / "empty").string() + "' && timeout -k 2 " +
                              std::to_string(RUN_DEADLINE.count()) + " '" + copy.string() +
                              "' --headless --script /dev/null 2>'" +
                              (scratch.folder() / "err.txt").string() + "'";
  const int status = std::system(command.c_str());
  const std::string err = scratch.Read("err.txt");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << err;
  EXPECT_NE(err.find("the game's files are neither in the current folder"), std::string::npos)
      << err;
  EXPECT_NE(err.find((scratch.folder() / "copy" / BRAKKEL_INSTALL_FILES_DIR).string()),
            std::string::npos)
      << "it names the installed folder it looked in: " << err;
  EXPECT_NE(err.find("--data DIR"), std::string::npos) << err;
  EXPECT_TRUE(fs::is_empty(scratch.folder() / "empty"));
}

}  // namespace
