// The brakkel executable, headless: the game's screenshots and trace are the same in every
// process, a recording replays the run it recorded, and bad command lines are refused.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

const char* const GAME_FILES[] = {"ball.raw",    "pad.raw",     "block1.raw",  "block2.raw",
                                  "block3.raw",  "block4.raw",  "block1l.raw", "block2l.raw",
                                  "block3l.raw", "block4l.raw", "fundo.raw",   "introbk.raw",
                                  "vezizeze.fnt", "pal.pal",    "intro.pal"};

// Title menu, the first level started, the pad turned, a shot of the title and one of play.
constexpr const char* PLAY_SCRIPT =
    "# start 43200.00\n"
    "1000 shot title.png\n"
    "1500 down Enter\n"
    "1550 up Enter\n"
    "3500 down Space\n"
    "3550 up Space\n"
    "5000 down Right\n"
    "5800 up Right\n"
    "6000 shot play.png\n"
    "8000 quit\n";

class BrakkelExecutableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "brakkel-exe-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    data = folder / "data";
    fs::create_directory(data);
    for (const char* name : GAME_FILES) {
      fs::copy_file(fs::path(BRAKKEL_GAME_DIR) / name, data / name);
    }
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  // Runs brakkel in the test's folder; its exit code, with stderr kept in err.
  int Brakkel(const std::string& arguments) {
    const std::string command = "cd '" + folder.string() + "' && '" BRAKKEL_EXECUTABLE "' " +
                                arguments + " >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    err = Read("err.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void Write(const char* name, const std::string& text) const {
    std::ofstream(folder / name) << text;
  }
  std::string Read(const fs::path& name) const {
    std::ifstream in(folder / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path folder;
  fs::path data;
  std::string err;
};

TEST_F(BrakkelExecutableTest, TwoProcessesGiveTheSameScreenshotsAndTrace) {
  Write("play.txt", PLAY_SCRIPT);
  ASSERT_EQ(Brakkel("--headless --script play.txt --data data --trace one.trace"), 0) << err;
  const std::string title = Read("title.png");
  const std::string play = Read("play.png");
  const std::string trace = Read("one.trace");
  ASSERT_FALSE(title.empty()) << "shots are written from the folder brakkel started in";
  ASSERT_FALSE(play.empty());
  EXPECT_NE(title, play);
  EXPECT_NE(trace.find("f=1 t="), std::string::npos);

  fs::remove(folder / "title.png");
  fs::remove(folder / "play.png");
  ASSERT_EQ(Brakkel("--headless --script play.txt --data data --trace two.trace"), 0) << err;
  EXPECT_EQ(Read("title.png"), title);
  EXPECT_EQ(Read("play.png"), play);
  EXPECT_EQ(Read("two.trace"), trace);
  for (const char* name : GAME_FILES) {
    EXPECT_EQ(fs::file_size(data / name), fs::file_size(fs::path(BRAKKEL_GAME_DIR) / name))
        << name << ": the game writes none of its files";
  }
}

TEST_F(BrakkelExecutableTest, RecordingReplaysTheSameRun) {
  Write("play.txt", PLAY_SCRIPT);
  ASSERT_EQ(Brakkel("--headless --script play.txt --data data --trace played.trace "
                    "--record recorded.txt"),
            0)
      << err;
  const std::string recorded = Read("recorded.txt");
  EXPECT_EQ(recorded.substr(0, 17), "# start 43200.00\n");
  EXPECT_NE(recorded.find(" down Enter\n"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("8000 quit\n"), std::string::npos) << recorded;

  ASSERT_EQ(Brakkel("--headless --script recorded.txt --data data --trace replayed.trace "
                    "--record again.txt"),
            0)
      << err;
  EXPECT_EQ(Read("replayed.trace"), Read("played.trace"));
  EXPECT_EQ(Read("again.txt"), recorded) << "every key taken at the same logical ms";
}

TEST_F(BrakkelExecutableTest, GameWaitingForAKeyEndsTheRun) {
  Write("idle.txt", "1000 shot title.png\n");
  EXPECT_EQ(Brakkel("--headless --script idle.txt --data data"), 0) << err;
  EXPECT_NE(err.find("nobody will press"), std::string::npos) << err;
  EXPECT_FALSE(Read("title.png").empty());
}

TEST_F(BrakkelExecutableTest, BadCommandLinesAreRefusedWithExitCodeTwo) {
  Write("play.txt", PLAY_SCRIPT);
  Write("bad.txt", "100 down Enter\n200 down Enter\n");
  struct Case {
    const char* arguments;
    const char* message;  // part of what stderr must say
  };
  const Case cases[] = {
      {"--headless --script play.txt --data nowhere", "nowhere"},
      {"--headless --script missing.txt --data data", "missing.txt"},
      {"--headless --script bad.txt --data data", "line 2: Enter is already down"},
      {"--headless --script play.txt --data data --trace no/t.txt", "no/t.txt"},
      {"--headless --script play.txt --data data --record no/r.txt", "no/r.txt"},
      {"--headless --script play.txt --speed 2", "--speed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(Brakkel(c.arguments), 2);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(folder / "title.png")) << "nothing ran";
  }
}

}  // namespace
