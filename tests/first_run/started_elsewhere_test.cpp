// The built program started outside its run folder, as a new user starts it: from an empty
// folder and from the repository's root it plays with the build's files, the same game and
// pictures as in the run folder itself, and writes nothing where it was started but the
// script's shots.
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
// Its shots go to the folder the game is started in.
constexpr const char* SHOT_NAMES[] = {"title.png", "message.png", "play.png"};
std::string Script(bool shots) {
  const std::string title = shots ? "1000 shot title.png\n" : "";
  const std::string message = shots ? "2500 shot message.png\n" : "";
  const std::string play = shots ? "6000 shot play.png\n" : "";
  return title + "1500 down Enter\n1550 up Enter\n" + message +
         "3500 down Space\n3550 up Space\n5000 down Right\n5800 up Right\n" + play +
         "6500 quit\n";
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
  for (const char* name : {"reference", "started-in"}) {
    fs::create_directory(scratch.folder() / name);
  }
  scratch.Write("shots.txt", Script(true));
  scratch.Write("keys.txt", Script(false));
  // The reference plays on the run folder's files (--data), its shots written where it was
  // started.
  ASSERT_EQ(RunIn(scratch.folder() / "reference", scratch,
                  "--headless --script '" + (scratch.folder() / "shots.txt").string() +
                      "' --data '" BRAKKEL_GAME_DIR "' --trace '" +
                      (scratch.folder() / "reference.trace").string() + "'"),
            0)
      << scratch.Read("err.txt");
  const std::string trace = scratch.Read("reference.trace");
  ASSERT_NE(trace.find("f=1 "), std::string::npos) << "the reference played no frame";

  struct Case {
    const char* what;
    fs::path folder;
    bool shots;  // the repository's root gets none: the trace shows the same game there
  };
  const Case cases[] = {
      {"an empty folder", scratch.folder() / "started-in", true},
      {"the repository's root", BRAKKEL_SOURCE_DIR, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FolderState before = StateOf(c.folder);
    const fs::path played = scratch.folder() / "played.trace";
    EXPECT_EQ(RunIn(c.folder, scratch,
                    "--headless --script '" +
                        (scratch.folder() / (c.shots ? "shots.txt" : "keys.txt")).string() +
                        "' --trace '" + played.string() + "'"),
              0)
        << scratch.Read("err.txt");
    EXPECT_EQ(scratch.Read("err.txt"), "");
    EXPECT_TRUE(scratch.Read("played.trace") == trace) << "another game than in the run folder";
    FolderState after = StateOf(c.folder);
    if (c.shots) {
      for (const char* shot : SHOT_NAMES) {
        const std::string picture = scratch.Read(fs::path("started-in") / shot);
        EXPECT_FALSE(picture.empty()) << shot;
        EXPECT_TRUE(picture == scratch.Read(fs::path("reference") / shot))
            << shot << " differs from the one played in " << BRAKKEL_GAME_DIR;
        after.erase(shot);
      }
    }
    EXPECT_EQ(Differences(before, after), "") << "nothing but the shots written where it started";
  }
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
