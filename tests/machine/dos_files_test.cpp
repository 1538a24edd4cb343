// The file services in a temporary folder: created-empty missing files, zeros past the end,
// the read-only fall-back, and the failures that reach the caller as message texts.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "machine/dos_files.h"
#include "machine/machine.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/waits.h"

namespace fs = std::filesystem;

namespace {

std::string Message(const char* result) { return result ? result : "(success)"; }

// An open that blocks would hold the test for good: what might block runs in a child.
constexpr auto CHILD_DEADLINE = std::chrono::seconds(10);
constexpr const char* SKIPPED = "skipped: ";
using Tell = std::function<void(const std::string&)>;

// Runs `body` in a child process and gives back all it told, as it went; a child that has not
// ended by the deadline is killed, and the text says so after what it told until then.
std::string InChild(const std::function<void(const Tell&)>& body) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return std::string("no pipe: ") + std::strerror(errno);
  const pid_t pid = fork();
  if (pid < 0) return std::string("no child: ") + std::strerror(errno);
  if (pid == 0) {
    close(pipeEnds[0]);
    bool told = true;
    // Far less than the pipe holds, so no write waits for the parent.
    body([&](const std::string& text) {
      const ssize_t written = write(pipeEnds[1], text.data(), text.size());
      told = told && written == static_cast<ssize_t>(text.size());
    });
    _exit(told ? 0 : 1);
  }
  close(pipeEnds[1]);
  int status = 0;
  const bool ended = ReapBy(pid, std::chrono::steady_clock::now() + CHILD_DEADLINE, status);
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  close(pipeEnds[0]);
  if (!ended) return text + "(still waiting there after 10 s)";
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return text + "(the child failed)";
  return text;
}

// A socket bound at the path (and left there once its descriptor is closed).
bool MakeSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return bound;
}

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

// Nothing but a regular file is read: a FIFO (written by nobody, readable by all or by its
// owner alone), a device, a socket or a folder in place of a file is the access error, at
// once, in a folder the game may write to and in one it only reads. The opens run in a child:
// one that waits for a FIFO's writer would never come back.
TEST_F(DosFilesTest, SpecialFilesAreRefusedWithoutWaiting) {
  const std::string fifo = PathOf("intro.pal");
  const std::string privateFifo = PathOf("pal.pal");
  const std::string socketPath = PathOf("fundo.raw");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0444), 0) << std::strerror(errno);
  ASSERT_EQ(mkfifo(privateFifo.c_str(), 0400), 0) << std::strerror(errno);
  chmod(fifo.c_str(), 0444);  // whatever the umask
  ASSERT_TRUE(MakeSocket(socketPath));
  fs::create_directory(folder / "ball.raw");
  const char* const names[] = {"intro.pal", "pal.pal", "fundo.raw", "ball.raw", "/dev/null"};

  const std::string seen = InChild([&](const Tell& tell) {
    for (const bool readOnly : {false, true}) {
      std::string error;
      if (!DosUseFolder(folder.c_str(), error, readOnly)) {
        return tell("cannot use the folder: " + error);
      }
      for (const char* name : names) {
        tell(std::string(readOnly ? "read-only " : "") + name + ": ");
        tell(Message(DosOpen(name)) + (DosFileIsOpen() ? " (left open)\n" : "\n"));
      }
    }
  });
  std::string expected;
  for (const char* prefix : {"", "read-only "}) {
    for (const char* name : names) {
      expected += std::string(prefix) + name + ": Path/File access error\n";
    }
  }
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(fs::is_fifo(fifo) && fs::is_socket(socketPath)) << "what is there stays";
}

// As a normal user, who can only read it, a FIFO would be opened for reading and wait there
// for a writer for ever, and SIGTERM would not end that wait.
TEST_F(DosFilesTest, AFifoIsRefusedWithoutWaitingForANormalUser) {
  const passwd* nobody = getpwnam("nobody");
  if (getuid() == 0 && nobody == nullptr) GTEST_SKIP() << "root, and no user nobody to become";
  const uid_t uid = nobody != nullptr ? nobody->pw_uid : 0;
  const gid_t gid = nobody != nullptr ? nobody->pw_gid : 0;
  chmod(folder.c_str(), 0755);
  const std::string fifo = PathOf("intro.pal");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0444), 0) << std::strerror(errno);
  chmod(fifo.c_str(), 0444);

  const std::string seen = InChild([&](const Tell& tell) {
    if (getuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)) {
      return tell(std::string(SKIPPED) + "cannot become nobody: " + std::strerror(errno));
    }
    tell("as uid " + std::to_string(getuid()) + ": ");
    tell(Message(DosOpen(fifo.c_str())) + (DosFileIsOpen() ? " (left open)" : ""));
  });
  if (seen.starts_with(SKIPPED)) GTEST_SKIP() << seen;
  EXPECT_EQ(seen, "as uid " + std::to_string(getuid() == 0 ? uid : getuid()) +
                      ": Path/File access error");
}

// A disk mounted read-only is read as a write-protected one: its files are opened for
// reading alone and a missing one cannot be created. A read-only tmpfs is mounted in a mount
// namespace of the child's own, so it goes with the child.
TEST_F(DosFilesTest, AReadOnlyFileSystemIsRead) {
  const fs::path disk = folder / "disk";
  fs::create_directory(disk);
  const std::string seen = InChild([&](const Tell& tell) {
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("brakkel-test", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
      return tell(std::string(SKIPPED) + "cannot mount a tmpfs here: " + std::strerror(errno));
    }
    std::ofstream(disk / "pal.pal", std::ios::binary) << "RIFF";
    if (mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
      return tell(std::string(SKIPPED) + "cannot make the tmpfs read-only: " +
                  std::strerror(errno));
    }
    tell("pal.pal: " + Message(DosOpen((disk / "pal.pal").c_str())));
    std::array<uint8_t, 6> buffer{};
    tell(", read " + Message(DosRead(buffer.data(), buffer.size())) + " ");
    tell(std::string(buffer.begin(), buffer.begin() + 4));
    tell((buffer[4] == 0 && buffer[5] == 0) ? " then zeros" : " then other bytes");
    DosClose();
    tell("; ball.raw: " + Message(DosOpen((disk / "ball.raw").c_str())));
    tell(fs::exists(disk / "ball.raw") ? " (created)" : "");
  });
  if (seen.starts_with(SKIPPED)) GTEST_SKIP() << seen;
  EXPECT_EQ(seen,
            "pal.pal: (success), read (success) RIFF then zeros; ball.raw: Permission denied");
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
