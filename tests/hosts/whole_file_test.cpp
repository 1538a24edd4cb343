// Files written whole or not at all: nothing at the path until Commit, the old file kept by
// Discard, its permissions kept by Commit, and a FIFO written in place, not replaced.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/common/whole_file.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/written_files.h"

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Write(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(WholeFile, ThePathHoldsTheOldFileOrTheWholeNewOne) {
  const ScratchFolder folder("whole");
  const fs::path path = folder / "rec.txt";
  for (const bool committed : {false, true}) {
    SCOPED_TRACE(committed ? "committed" : "discarded");
    Write(path, "old\n");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    std::string error;
    WholeFile file;
    ASSERT_TRUE(file.Open(path.string(), error)) << error;
    std::fputs("new\n", file.Stream());
    ASSERT_TRUE(file.Flush(error)) << error;
    EXPECT_EQ(Read(path), "old\n") << "the path changed before the file was whole";
    EXPECT_EQ(WrittenSoFar(path), "new\n");
    if (committed) {
      EXPECT_TRUE(file.Commit(error)) << error;
    } else {
      file.Discard();
    }
    EXPECT_EQ(Read(path), committed ? "new\n" : "old\n");
    EXPECT_EQ(TemporariesBeside(path), std::vector<fs::path>{});
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
  }
}

TEST(WholeFile, ANewFileGetsTheModeTheUmaskGives) {
  const ScratchFolder folder("whole");
  const fs::path path = folder / "shot.png";
  const mode_t mask = umask(027);
  std::string error;
  WholeFile file;
  const bool opened = file.Open(path.string(), error);
  const bool committed = opened && file.Commit(error);
  umask(mask);
  ASSERT_TRUE(committed) << error;
  struct stat status {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST(WholeFile, AFolderThatCannotBeWrittenIsRefusedAtOpen) {
  const ScratchFolder folder("whole");
  std::string error;
  WholeFile file;
  EXPECT_FALSE(file.Open((folder / "missing" / "rec.txt").string(), error));
  EXPECT_EQ(error, "No such file or directory");
}

// A FIFO is a stream: renaming a file over it would take it away from its reader.
TEST(WholeFile, AFifoIsWrittenInPlace) {
  const ScratchFolder folder("whole");
  const fs::path path = folder / "trace.fifo";
  ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
  // Open first, so that the writer's open does not wait for a reader.
  const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::string error;
  WholeFile file;
  ASSERT_TRUE(file.Open(path.string(), error)) << error;
  std::fputs("line\n", file.Stream());
  EXPECT_TRUE(file.Commit(error)) << error;
  char got[16] = {};
  const ssize_t n = read(reader, got, sizeof got);
  close(reader);
  EXPECT_EQ(std::string(got, n > 0 ? static_cast<size_t>(n) : 0), "line\n");
  EXPECT_TRUE(fs::is_fifo(path));
  EXPECT_EQ(TemporariesBeside(path), std::vector<fs::path>{});
}

}  // namespace
