// --levels FILE and --level N on the brakkel executable: a set that cannot be played is
// refused with its file, line and fault, and a level the levels in play lack by the option,
// with exit code 2 before anything runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/brakkel_run.h"

namespace fs = std::filesystem;

namespace {

// Rows of a level, a block in the first unless it is empty.
std::string Rows(int count, bool empty = false) {
  std::string rows;
  for (int i = 1; i <= count; ++i) rows += i == 1 && !empty ? "1.............\n" : "..............\n";
  return rows;
}

TEST(LevelSetOptions, WhatCannotBePlayedIsRefusedWithExitCodeTwo) {
  BrakkelRunFolder run;
  run.Write("play.txt", "# start 43200.00\n500 shot title.png\n1000 quit\n");
  run.Write("two.brakkel", "Brakkel level set\nLevel: A\n" + Rows(17) + "Level: B\n" + Rows(17));
  run.Write("wide.brakkel",
            "Brakkel level set\n# a row too wide\nLevel: A\n" + Rows(2) + "1.............1\n" +
                Rows(14));
  run.Write("noblock.brakkel",
            "Brakkel level set\nLevel: A\n" + Rows(17) + "Level:  Nothing \n" + Rows(17, true));
  run.Write("big.brakkel", "Brakkel level set\n" + std::string(70000, '#'));
  fs::create_directory(run.folder() / "sets");
  struct Case {
    const char* options;
    const char* message;  // the whole of standard error
  };
  const Case cases[] = {
      {"--levels wide.brakkel",
       "brakkel: wide.brakkel:6: row 3 of level 1 has 15 cells; a row has 14\n"},
      {"--levels noblock.brakkel",
       "brakkel: noblock.brakkel:20: level 2 has no block; a level needs at least one\n"},
      {"--levels play.txt",
       "brakkel: play.txt:1: not a level set: its first line is not 'Brakkel level set'\n"},
      {"--levels big.brakkel",
       "brakkel: big.brakkel: larger than 65536 bytes; a level set has at most 65536\n"},
      // Read in a bounded piece: an endless file is refused at once.
      {"--levels /dev/zero",
       "brakkel: /dev/zero: larger than 65536 bytes; a level set has at most 65536\n"},
      {"--levels missing.brakkel",
       "brakkel: cannot read the level set missing.brakkel: No such file or directory\n"},
      {"--levels sets", "brakkel: cannot read the level set sets: Is a directory\n"},
      {"--level 6", "brakkel: option --level 6: the game has 5 levels\n"},
      {"--levels two.brakkel --level 3",
       "brakkel: option --level 3: the set two.brakkel has 2 levels\n"},
      {"--level 0",
       "brakkel: option --level needs a level number from 1 to 99, not '0' (try --help)\n"},
      {"--levels two.brakkel --level 100",
       "brakkel: option --level needs a level number from 1 to 99, not '100' (try --help)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    EXPECT_EQ(run.Run(std::string("--headless --script play.txt --data data --trace t.trace ") +
                      c.options),
              2);
    EXPECT_EQ(run.err(), c.message);
    EXPECT_FALSE(run.Exists("t.trace")) << "nothing ran";
    EXPECT_FALSE(run.Exists("title.png")) << "nothing ran";
  }
  // The window host refuses the same before a window opens.
  EXPECT_EQ(run.Run("--script play.txt --data data --levels wide.brakkel"), 2);
  EXPECT_EQ(run.err(), "brakkel: wide.brakkel:6: row 3 of level 1 has 15 cells; a row has 14\n");
}

// A relative set name is taken from the folder brakkel was started in, not the data folder.
TEST(LevelSetOptions, TheSetIsFoundFromTheFolderBrakkelStartedIn) {
  BrakkelRunFolder run;
  run.Write("play.txt",
            "# start 43200.00\n500 shot message.png\n600 down Space\n640 up Space\n1000 quit\n");
  fs::create_directory(run.folder() / "sets");
  run.Write("sets/one.brakkel", "Brakkel level set\nLevel: One\n" + Rows(17));
  ASSERT_EQ(run.Run("--headless --script play.txt --data data --levels sets/one.brakkel "
                    "--level 1 --trace t.trace"),
            0)
      << run.err();
  const std::vector<TraceFrame> frames = ParseTrace(run.Read("t.trace"));
  ASSERT_FALSE(frames.empty()) << "the run played no frame";
  EXPECT_EQ(frames.front().at("field"), "1" + std::string(237, '0'));
  EXPECT_TRUE(run.Exists("message.png"));
}

}  // namespace
