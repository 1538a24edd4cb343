// The brakkel executable, headless: the game's screenshots and trace are the same in every
// process, a recording replays the run it recorded, and bad command lines are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/brakkel_run.h"

namespace fs = std::filesystem;

namespace {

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

// Each test gets its own run folder, with the files it writes, the game data and the output of
// brakkel together, and checks the program only through its exit code, its stderr and the files it
// leaves.
class BrakkelExecutableTest : public ::testing::Test {
 protected:
  int Brakkel(const std::string& arguments) {
    const int code = run.Run(arguments);
    // Keeps the error text of the latest run, so a test must look at err before it starts brakkel
    // again.
    err = run.err();
    return code;
  }
  void Write(const char* name, const std::string& text) const { run.Write(name, text); }
  std::string Read(const fs::path& name) const { return run.Read(name); }

  // Has to stay declared before folder and data. They are references taken from it, and members
  // are initialised in the order of declaration.
  BrakkelRunFolder run;
  const fs::path& folder = run.folder();
  const fs::path& data = run.data();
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
  // Two equal pictures would mean that the keys never got the game out of the title menu, and the
  // comparisons below would then say little.
  EXPECT_NE(title, play);
  EXPECT_NE(trace.find("f=1 t="), std::string::npos);

  // The second run uses the same file names. With the old shots gone, a run that wrote none cannot
  // pass on the pictures of the first.
  fs::remove(folder / "title.png");
  fs::remove(folder / "play.png");
  ASSERT_EQ(Brakkel("--headless --script play.txt --data data --trace two.trace"), 0) << err;
  EXPECT_EQ(Read("title.png"), title);
  EXPECT_EQ(Read("play.png"), play);
  EXPECT_EQ(Read("two.trace"), trace);
  for (const std::string& name : GameFileNames()) {
    // Compares sizes with the source folder, so a file that grew, shrank or vanished during the
    // two runs is noticed.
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
  // 17 is the length of the start line with its newline. The recording has to carry the start
  // time, because a replay begins from it.
  EXPECT_EQ(recorded.substr(0, 17), "# start 43200.00\n");
  // Looks for the key without its time, since the recording notes when the game took the key. The
  // quit is expected at exactly 8000.
  EXPECT_NE(recorded.find(" down Enter\n"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("8000 quit\n"), std::string::npos) << recorded;

  // The replay is recorded too. Equal traces show that the game did the same, and equal recordings
  // show that the keys and the quit came at the same times, so replaying a recording gives that
  // recording again.
  ASSERT_EQ(Brakkel("--headless --script recorded.txt --data data --trace replayed.trace "
                    "--record again.txt"),
            0)
      << err;
  EXPECT_EQ(Read("replayed.trace"), Read("played.trace"));
  EXPECT_EQ(Read("again.txt"), recorded) << "every key taken at the same logical ms";
}

TEST_F(BrakkelExecutableTest, GameWaitingForAKeyEndsTheRun) {
  // The script has no quit and no key, so after the shot the game sits in the title menu with no
  // input to come. The run must end with code 0 instead of hanging, and the shot must still be
  // written.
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
  // Most of these leave the rest of the command line valid, so the message has to name the one bad
  // part. The folder "no" is not created, so neither the trace nor the recording can be opened
  // there.
  const Case cases[] = {
      {"--headless --script play.txt --data nowhere", "nowhere"},
      {"--headless --script missing.txt --data data", "missing.txt"},
      {"--headless --script bad.txt --data data", "line 2: Enter is already down"},
      {"--headless --script play.txt --data data --trace no/t.txt", "no/t.txt"},
      {"--headless --script play.txt --data data --record no/r.txt", "no/r.txt"},
      {"--headless --script play.txt --speed 2", "--speed"},
      // Read in bounded pieces: an endless line ends the run at once.
      {"--headless --script /dev/zero --data data", "line 1: longer than 4096 characters"},
      // A script for the window is refused before the window opens.
      {"--script missing.txt --data data", "missing.txt"},
      {"--script bad.txt --data data", "line 2: Enter is already down"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(Brakkel(c.arguments), 2);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    // play.txt takes title.png at 1000 ms, so a run that had started in spite of its bad argument
    // would leave the file behind.
    EXPECT_FALSE(fs::exists(folder / "title.png")) << "nothing ran";
  }
}

// A shared script cannot write outside the folder brakkel was started in: its shots are
// checked when it is read, before the game's files are looked for or the trace is opened.
TEST_F(BrakkelExecutableTest, ScriptShotsStayInTheFolderItWasStartedIn) {
  const ScratchFolder outside("outside");
  std::ofstream(outside / "notes.txt") << "a user's notes";
  // Three ways out through links: a folder outside, an existing file outside, and a file outside
  // that does not exist yet. Writing through the last would create new.txt, so checking only links
  // whose target exists is not enough.
  fs::create_directory_symlink(outside.path(), folder / "link");
  fs::create_symlink(outside / "notes.txt", folder / "notes.png");
  fs::create_symlink(outside / "new.txt", folder / "dangling.png");
  fs::create_directory(folder / "shots");
  // This link points to a folder inside the run folder. It serves the accepted script at the end
  // and shows that links as such are not refused.
  fs::create_directory_symlink(folder / "shots", folder / "inner");
  struct Case {
    std::string script;
    const char* message;
  };
  // An absolute path, a plain climb, a climb hidden behind a real folder, and the three links. The
  // ok.png case has a good first line and a bad second one, and the whole script must be refused
  // before any shot is taken.
  const Case refused[] = {
      {"1000 shot " + (outside / "notes.txt").string() + "\n", "line 1: the shot '/"},
      {"# climbs\n1000 shot ../notes.txt\n", "line 2: the shot '../notes.txt' climbs out"},
      {"1000 shot shots/../../notes.txt\n", "line 1: the shot 'shots/../../notes.txt' climbs"},
      {"1000 shot ok.png\n1000 shot link/notes.txt\n", "line 2: the shot 'link/notes.txt' leads out"},
      {"1000 shot notes.png\n", "line 1: the shot 'notes.png' leads out"},
      {"1000 shot dangling.png\n", "line 1: the shot 'dangling.png' leads out"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.script);
    Write("shots.txt", c.script);
    // The empty string leaves out --headless, so the same refusal is required of the windowed
    // program.
    for (const char* host : {"--headless ", ""}) {
      SCOPED_TRACE(*host ? "headless" : "window");
      EXPECT_EQ(Brakkel(std::string(host) + "--script shots.txt --data data --trace t.txt"), 2);
      EXPECT_NE(err.find("script "), std::string::npos) << err;
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
      EXPECT_FALSE(fs::exists(folder / "t.txt")) << "the run began";
    }
  }
  // Read through the link, this is the outside file itself. With the two checks below it shows
  // that the refused scripts changed nothing outside and wrote no shot inside.
  EXPECT_EQ(Read(fs::path("link") / "notes.txt"), "a user's notes");
  EXPECT_FALSE(fs::exists(outside / "new.txt"));
  EXPECT_FALSE(fs::exists(folder / "ok.png"));

  // All three shots fall on the same logical millisecond, so they must hold the same picture. The
  // third is written through inner and therefore turns up as shots/linked.png.
  Write("shots.txt",
        "1000 shot plain.png\n1000 shot shots/below.png\n1000 shot inner/linked.png\n"
        "1100 quit\n");
  ASSERT_EQ(Brakkel("--headless --script shots.txt --data data"), 0) << err;
  const std::string plain = Read("plain.png");
  EXPECT_FALSE(plain.empty());
  EXPECT_EQ(Read(fs::path("shots") / "below.png"), plain);
  EXPECT_EQ(Read(fs::path("shots") / "linked.png"), plain) << "a link that stays inside is fine";
  EXPECT_EQ(Read(fs::path("link") / "notes.txt"), "a user's notes");
}

}  // namespace
