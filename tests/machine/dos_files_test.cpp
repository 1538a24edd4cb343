// The file services in a temporary folder: created-empty missing files, zeros past the end,
// the read-only fall-back, and the failures that reach the caller as message texts.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "machine/dos_files.h"
#include "machine/machine.h"
#include "tests/support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

std::string Message(const char* result) { return result ? result : "(success)"; }

class DosFilesTest : public ::testing::Test {
 protected:
  void TearDown() override {
    DosClose();
    DosUseCurrentFolder();
  }

  std::string PathOf(const char* name) const { return (folder / name).string(); }
  void Write(const char* name, const std::string& bytes) const {
    std::ofstream(PathOf(name), std::ios::binary) << bytes;
  }
  // Makes writing to the file refused, even for root where the file system allows it.
  bool RefuseWriting(const std::string& path) {
    chmod(path.c_str(), 0444);
    SetImmutable(path, true);
    const int fd = open(path.c_str(), O_RDWR);
    if (fd < 0) return true;
    close(fd);
    return false;
  }

  ScratchFolder scratch{"files"};
  const fs::path& folder = scratch.path();
};

TEST_F(DosFilesTest, MissingFileIsCreatedEmptyAndReadsAsZeros) {
  const std::string path = PathOf("ball.raw");
  ASSERT_EQ(DosOpen(path.c_str()), nullptr);
  std::array<uint8_t, 100> buffer;
  buffer.fill(0xAA);
  EXPECT_EQ(DosRead(buffer.data(), buffer.size()), nullptr);
  EXPECT_EQ(buffer, (std::array<uint8_t, 100>{}));
  EXPECT_EQ(DosClose(), nullptr);
  ASSERT_TRUE(fs::is_regular_file(path));
  EXPECT_EQ(fs::file_size(path), 0u);
}

TEST_F(DosFilesTest, BareNameIsCreatedInTheCurrentFolder) {
  const fs::path before = fs::current_path();
  fs::current_path(folder);
  const char* result = DosOpen("introbk.raw");
  DosClose();
  fs::current_path(before);
  EXPECT_EQ(result, nullptr);
  EXPECT_TRUE(fs::exists(folder / "introbk.raw"));
}

TEST_F(DosFilesTest, ShortFileReadsZerosPastItsEnd) {
  Write("pad.raw", "\x01\x02\x03\x04\x05");
  ASSERT_EQ(DosOpen(PathOf("pad.raw").c_str()), nullptr);
  std::array<uint8_t, 8> buffer;
  buffer.fill(0xAA);
  EXPECT_EQ(DosRead(buffer.data(), buffer.size()), nullptr);
  EXPECT_EQ(buffer, (std::array<uint8_t, 8>{1, 2, 3, 4, 5, 0, 0, 0}));

  buffer.fill(0xAA);
  EXPECT_EQ(DosSeek(3), nullptr);
  EXPECT_EQ(DosRead(buffer.data(), 4), nullptr);
  EXPECT_EQ(buffer, (std::array<uint8_t, 8>{4, 5, 0, 0, 0xAA, 0xAA, 0xAA, 0xAA}))
      << "only the bytes asked for are written";

  buffer.fill(0xAA);
  EXPECT_EQ(DosSeek(19200), nullptr);
  EXPECT_EQ(DosRead(buffer.data(), buffer.size()), nullptr);
  EXPECT_EQ(buffer, (std::array<uint8_t, 8>{})) << "a position past the end reads zeros";
}

TEST_F(DosFilesTest, ReadsContinueFromThePositionAndLongerFilesKeepTheirRest) {
  Write("fundo.raw", "abcdefghij");
  ASSERT_EQ(DosOpen(PathOf("fundo.raw").c_str()), nullptr);
  std::array<uint8_t, 3> buffer{};
  EXPECT_EQ(DosRead(buffer.data(), 3), nullptr);
  EXPECT_EQ(buffer, (std::array<uint8_t, 3>{'a', 'b', 'c'}));
  EXPECT_EQ(DosRead(buffer.data(), 3), nullptr);
  EXPECT_EQ(buffer, (std::array<uint8_t, 3>{'d', 'e', 'f'}));
  EXPECT_EQ(DosClose(), nullptr);
  EXPECT_EQ(fs::file_size(PathOf("fundo.raw")), 10u) << "reading writes nothing";
}

// Reads of every size from positions before, inside and beyond what an earlier read took in
// must give the file's bytes wherever they fall, the zeros past its end included.
TEST_F(DosFilesTest, ReadsOfAnySizeFromAnyPositionGiveTheFileBytes) {
  std::string bytes(10007, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 + i / 251);
  Write("level.raw", bytes);
  const auto expected = [&](uint32_t at, uint32_t count) {
    std::vector<uint8_t> part(count, 0);
    for (uint32_t i = 0; i < count && at + i < bytes.size(); ++i) part[i] = bytes[at + i];
    return part;
  };
  struct Read {
    uint32_t seekTo;  // UINT32_MAX: no seek, read on from where the last read ended
    uint32_t count;
  };
  constexpr uint32_t ON = UINT32_MAX;
  const Read reads[] = {{23, 4},    {ON, 4},   {ON, 4069}, {ON, 7},     {4090, 12},
                        {0, 4096},  {ON, 1},   {ON, 5000}, {ON, 2000},  {100, 3},
                        {9990, 40}, {ON, 9},   {0, 10007}, {20000, 5}};
  ASSERT_EQ(DosOpen(PathOf("level.raw").c_str()), nullptr);
  uint32_t position = 0;
  for (const Read& read : reads) {
    if (read.seekTo != ON) {
      ASSERT_EQ(DosSeek(read.seekTo), nullptr);
      position = read.seekTo;
    }
    std::vector<uint8_t> buffer(read.count, 0xAA);
    ASSERT_EQ(DosRead(buffer.data(), read.count), nullptr);
    EXPECT_EQ(buffer, expected(position, read.count)) << read.count << " bytes from " << position;
    position = std::min<uint32_t>(position + read.count, bytes.size());
  }
  EXPECT_EQ(DosClose(), nullptr);
}

TEST_F(DosFilesTest, ReadOnlyFileIsOpenedForReading) {
  Write("intro.pal", "RIFF");
  if (!RefuseWriting(PathOf("intro.pal"))) {
    GTEST_SKIP() << "this file system lets root write to any file";
  }
  ASSERT_EQ(Message(DosOpen(PathOf("intro.pal").c_str())), "(success)");
  std::array<uint8_t, 6> buffer{};
  EXPECT_EQ(DosRead(buffer.data(), buffer.size()), nullptr);
  EXPECT_EQ(buffer, (std::array<uint8_t, 6>{'R', 'I', 'F', 'F', 0, 0}));
}

// The installed game's files: read from their folder, opened for reading alone, a missing
// one reported and created nowhere, and the choice kept across a machine reset.
TEST_F(DosFilesTest, ReadOnlyFolderIsOnlyRead) {
  fs::create_directory(folder / "installed");
  fs::create_directory(folder / "current");
  std::ofstream(folder / "installed" / "pal.pal", std::ios::binary) << "RIFF";
  const fs::path before = fs::current_path();
  fs::current_path(folder / "current");
  std::string error;
  ASSERT_TRUE(DosUseFolder((folder / "installed").c_str(), error, true)) << error;
  ResetMachine();

  const std::string opened = Message(DosOpen("pal.pal"));
  const int mode = machine.files.openFile >= 0 ? fcntl(machine.files.openFile, F_GETFL) : -1;
  std::array<uint8_t, 6> buffer{};
  const std::string read = Message(DosRead(buffer.data(), buffer.size()));
  DosClose();
  const std::string missing = Message(DosOpen("ball.raw"));
  const std::string closeAfterMissing = Message(DosClose());
  const bool missingCreated = fs::exists(folder / "installed" / "ball.raw") ||
                              fs::exists(folder / "current" / "ball.raw");
  DosUseCurrentFolder();
  const std::string afterwards = Message(DosOpen("ball.raw"));
  DosClose();
  fs::current_path(before);

  EXPECT_EQ(opened, "(success)");
  EXPECT_EQ(mode & O_ACCMODE, O_RDONLY) << "the file is opened for reading alone";
  EXPECT_EQ(read, "(success)");
  EXPECT_EQ(buffer, (std::array<uint8_t, 6>{'R', 'I', 'F', 'F', 0, 0}));
  EXPECT_EQ(missing, "Path not found");
  EXPECT_EQ(closeAfterMissing, "No file is open");
  EXPECT_FALSE(missingCreated);
  EXPECT_EQ(afterwards, "(success)") << "without the folder, bare names are the current folder's";
  EXPECT_TRUE(fs::exists(folder / "current" / "ball.raw"));
  EXPECT_EQ(fs::file_size(folder / "installed" / "pal.pal"), 4u);
}

TEST_F(DosFilesTest, FailuresReachTheCallerAsMessageTexts) {
  Write("plain", "x");
  fs::create_directory(folder / "pal.pal");
  struct Case {
    std::string path;
    const char* message;
  };
  const Case cases[] = {
      {PathOf("pal.pal"), "Path/File access error"},        // a folder in place of the file
      {PathOf("plain") + "/ball.raw", "Path not found"},    // cannot be created under a file
      {PathOf("nowhere") + "/ball.raw", "Path not found"},  // a missing folder
      {"/dev/null", "Path/File access error"},              // a device is not a file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Message(DosOpen(c.path.c_str())), c.message);
    EXPECT_EQ(Message(DosClose()), "No file is open") << "a failed open leaves none open";
  }
  EXPECT_FALSE(fs::exists(folder / "nowhere"));
}

TEST_F(DosFilesTest, OneFileIsOpenAtATime) {
  ASSERT_EQ(DosOpen(PathOf("block1.raw").c_str()), nullptr);
  EXPECT_EQ(Message(DosOpen(PathOf("block2.raw").c_str())), "Too many files");
  EXPECT_FALSE(fs::exists(folder / "block2.raw"));
  EXPECT_EQ(DosClose(), nullptr);
  EXPECT_EQ(DosOpen(PathOf("block2.raw").c_str()), nullptr);
}

TEST_F(DosFilesTest, CallsWithoutAnOpenFileAreRefused) {
  uint8_t byte = 0;
  EXPECT_EQ(Message(DosSeek(0)), "No file is open");
  EXPECT_EQ(Message(DosRead(&byte, 1)), "No file is open");
  EXPECT_EQ(Message(DosClose()), "No file is open");
}

TEST_F(DosFilesTest, BareNamesLeadToTheFolderTheHostNames) {
  Write("pad.raw", "\x07\x08");
  std::string error;
  ASSERT_TRUE(DosUseFolder(folder.c_str(), error)) << error;
  const fs::path before = fs::current_path();
  ASSERT_NE(before, folder);
  std::array<uint8_t, 3> buffer{};
  ASSERT_EQ(DosOpen("pad.raw"), nullptr);
  EXPECT_EQ(DosRead(buffer.data(), 3), nullptr);
  EXPECT_EQ(buffer, (std::array<uint8_t, 3>{7, 8, 0}));
  EXPECT_EQ(DosClose(), nullptr);
  ASSERT_EQ(DosOpen("fundo.raw"), nullptr);
  DosClose();
  EXPECT_TRUE(fs::exists(folder / "fundo.raw")) << "a missing file is created in that folder";
  EXPECT_FALSE(fs::exists(before / "fundo.raw"));
  EXPECT_EQ(fs::current_path(), before) << "the process's own folder stays where it was";

  EXPECT_FALSE(DosUseFolder((folder / "nowhere").c_str(), error));
  EXPECT_FALSE(error.empty());
  ASSERT_EQ(DosOpen("pad.raw"), nullptr) << "a refused folder leaves the one in use";
  EXPECT_EQ(DosRead(buffer.data(), 1), nullptr);
  EXPECT_EQ(buffer[0], 7);
}

TEST_F(DosFilesTest, FilesInMemoryAreReadAsFilesAndNothingIsCreated) {
  static const uint8_t pad[] = {1, 2, 3, 4, 5, 6};
  static const uint8_t font[] = {9};
  const MemoryFile memory[] = {{"pad.raw", pad, sizeof pad}, {"vezizeze.fnt", font, sizeof font}};
  const fs::path before = fs::current_path();
  fs::current_path(folder);
  DosUseMemoryFiles(memory, std::size(memory));
  std::array<uint8_t, 4> buffer{};
  ASSERT_EQ(DosOpen("pad.raw"), nullptr);
  EXPECT_EQ(Message(DosOpen("vezizeze.fnt")), "Too many files");
  EXPECT_EQ(DosRead(buffer.data(), 4), nullptr);
  EXPECT_EQ(buffer, (std::array<uint8_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(DosRead(buffer.data(), 4), nullptr);
  EXPECT_EQ(buffer, (std::array<uint8_t, 4>{5, 6, 0, 0})) << "zeros past the end";
  EXPECT_EQ(DosSeek(1), nullptr);
  EXPECT_EQ(DosRead(buffer.data(), 2), nullptr);
  EXPECT_EQ(buffer, (std::array<uint8_t, 4>{2, 3, 0, 0}));
  EXPECT_EQ(DosSeek(100), nullptr);
  EXPECT_EQ(DosRead(buffer.data(), 4), nullptr);
  EXPECT_EQ(buffer, (std::array<uint8_t, 4>{}));
  EXPECT_EQ(DosClose(), nullptr);
  EXPECT_EQ(Message(DosClose()), "No file is open");

  buffer.fill(0xAA);
  ASSERT_EQ(DosOpen("ball.raw"), nullptr) << "a name not held opens as an empty file";
  EXPECT_EQ(DosRead(buffer.data(), 4), nullptr);
  EXPECT_EQ(buffer, (std::array<uint8_t, 4>{}));
  EXPECT_EQ(DosClose(), nullptr);
  fs::current_path(before);
  EXPECT_TRUE(fs::is_empty(folder)) << "nothing is written anywhere";
}

}  // namespace
