// Where the game's files are read: --data, the current folder when it holds any of them, the
// build's run/ beside the program, an installed prefix; and none anywhere.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "assets/game_files.h"
#include "hosts/common/game_folder.h"
#include "tests/support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

// Lays out a scratch tree of folders holding none, one, all or all but one of the game's file
// names, then asks ChooseGameFolder which of them serves. SetUp builds the tree through Folder and
// WithFiles, and the table test names its folders below root_, with At turning those names into
// paths. The last test does without the tree and checks ProgramFolder against the folder this test
// program was built into.
class GameFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Folder("none");
    WithFiles("one", {"ball.raw"});
    WithFiles("all", AllNames());
    // Here pal.pal is itself a folder. The name alone must count as a game file in the current
    // folder, whatever kind of thing bears it.
    fs::create_directories(root_ / "folder-named-so" / "pal.pal");
    fs::create_directories(root_ / "link-named-so");
    // The target is never created, so a check that follows links would report the name as absent.
    // The table expects it to count all the same.
    fs::create_symlink(root_ / "nowhere", root_ / "link-named-so" / "intro.pal");
    Folder("build");
    WithFiles("build/run", AllNames());
    Folder("prefix/" BRAKKEL_INSTALL_PROGRAM_DIR);
    WithFiles("prefix/" BRAKKEL_INSTALL_FILES_DIR, AllNames());
    Folder("broken/" BRAKKEL_INSTALL_PROGRAM_DIR);
    std::vector<std::string> allButOne = AllNames();
    // The last name is the one dropped, so a check that stops early would wrongly accept this
    // install.
    allButOne.pop_back();
    WithFiles("broken/" BRAKKEL_INSTALL_FILES_DIR, allButOne);
    Folder("bare");
    // A FIFO is looked at, never opened: choosing must not wait for a writer.
    Folder("fifo-named-so");
    mkfifo((root_ / "fifo-named-so" / "intro.pal").c_str(), 0444);
    Folder("fifo/" BRAKKEL_INSTALL_PROGRAM_DIR);
    WithFiles("fifo/" BRAKKEL_INSTALL_FILES_DIR, allButOne);
    // Every name is present here, but the last is a FIFO. An install needs real files, while a
    // FIFO by one of the names is enough to choose the current folder.
    mkfifo((root_ / "fifo/" BRAKKEL_INSTALL_FILES_DIR / AllNames().back()).c_str(), 0444);
  }
  static std::vector<std::string> AllNames() {
    return std::vector<std::string>(GAME_FILE_NAMES.begin(), GAME_FILE_NAMES.end());
  }
  void Folder(const std::string& name) const { fs::create_directories(root_ / name); }
  void WithFiles(const std::string& name, const std::vector<std::string>& files) const {
    Folder(name);
    for (const std::string& file : files) std::ofstream(root_ / name / file) << "x";
  }
  // An empty name must stay an empty path: root_ / "" would be the scratch root, not an unknown
  // program folder or no choice at all.
  fs::path At(const std::string& name) const { return name.empty() ? fs::path() : root_ / name; }

  ScratchFolder scratch_{"folders"};
  // Bound to scratch_, which must stay declared above it because members are initialised in order
  // of declaration.
  const fs::path& root_ = scratch_.path();
};

TEST_F(GameFolderTest, TheFirstFolderOfTheRuleThatServes) {
  using Kind = GameFolder::Kind;
  struct Case {
    const char* what;
    const char* data;     // --data, or ""
    const char* current;  // the current folder
    const char* program;  // the program's folder ("" when it cannot be told)
    Kind kind;
    const char* folder;  // the folder chosen, below the scratch root ("" for none)
  };
  const Case cases[] = {
      {"none here: the build's files", "", "none", "build", Kind::ProgramFiles, "build/run"},
      {"none here: the installed files", "", "none", "prefix/" BRAKKEL_INSTALL_PROGRAM_DIR,
       Kind::ProgramFiles, "prefix/" BRAKKEL_INSTALL_FILES_DIR},
      {"one of them here", "", "one", "prefix/" BRAKKEL_INSTALL_PROGRAM_DIR, Kind::Current,
       "one"},
      {"all of them here", "", "all", "build", Kind::Current, "all"},
      {"the build's run folder itself", "", "build/run", "build", Kind::Current, "build/run"},
      {"a folder by one of the names", "", "folder-named-so", "build", Kind::Current,
       "folder-named-so"},
      {"a broken link by one of the names", "", "link-named-so", "build", Kind::Current,
       "link-named-so"},
      {"a FIFO by one of the names", "", "fifo-named-so", "build", Kind::Current,
       "fifo-named-so"},
      {"--data over the installed files", "elsewhere", "none", "build", Kind::Named,
       "elsewhere"},
      {"--data over the current folder's", "elsewhere", "all", "build", Kind::Named,
       "elsewhere"},
      {"an install missing a file", "", "none", "broken/" BRAKKEL_INSTALL_PROGRAM_DIR,
       Kind::None, ""},
      {"an install with a FIFO for a file", "", "none", "fifo/" BRAKKEL_INSTALL_PROGRAM_DIR,
       Kind::None, ""},
      {"a program with no files beside it", "", "none", "bare", Kind::None, ""},
      {"a program whose folder is unknown", "", "none", "", Kind::None, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const GameFolder chosen = ChooseGameFolder(c.data, At(c.current), At(c.program));
    EXPECT_EQ(static_cast<int>(chosen.kind), static_cast<int>(c.kind));
    // A --data folder is expected back exactly as given, not placed below root_. SetUp makes no
    // "elsewhere", so it is chosen without having to exist there.
    const fs::path expected = c.kind == Kind::Named ? fs::path(c.data) : At(c.folder);
    // Compared as text with dot-dot steps folded, so a/b/../c equals a/c.
    EXPECT_EQ(chosen.folder.lexically_normal(), expected.lexically_normal());
  }
  EXPECT_TRUE(fs::is_empty(root_ / "none")) << "choosing writes nothing";
}

TEST(ProgramFolder, IsTheFolderOfTheRunningProgram) {
  // canonical resolves links and throws if the folder does not exist, so ProgramFolder must return
  // a resolved, absolute path.
  EXPECT_EQ(ProgramFolder(), fs::canonical(THIS_TEST_FOLDER));
}

}  // namespace
