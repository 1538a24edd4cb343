// The command line: the options, their refusals with exit code 2, --help and --version.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/common/host_options.h"

namespace {

// Hands command lines to ParseHostOptions and checks the options, the wish to exit, the exit code
// and the text printed. Every test goes through Parse, which builds an argv as main would get it
// and gathers the results and both captured streams in one Parsed.
struct Parsed {
  HostOptions options;
  bool exitNow = false;
  // Matches neither 0 nor 2, so a parser that asks to exit without setting a code fails the tests.
  int exitCode = -1;
  std::string out;
  std::string err;
};

Parsed Parse(std::vector<std::string> arguments) {
  // Must come before the pointers are taken, since inserting moves the strings. The list is a
  // copy, so the caller's stays as it was.
  arguments.insert(arguments.begin(), "brakkel");
  std::vector<char*> argv;
  // By reference, because a pointer into a copy would dangle after each turn of the loop.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  // As in main, argv ends with a null that the count leaves out: for --scale 2 the count is 3 and
  // argv has 4 entries.
  argv.push_back(nullptr);
  Parsed parsed;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  parsed.options = ParseHostOptions(static_cast<int>(arguments.size()), argv.data(),
                                    parsed.exitNow, parsed.exitCode);
  // Both captures end before returning, so that the test's own failure messages are not swallowed.
  parsed.out = testing::internal::GetCapturedStdout();
  parsed.err = testing::internal::GetCapturedStderr();
  return parsed;
}

TEST(HostOptions, NoOptionsIsTheGameInAWindow) {
  const Parsed parsed = Parse({});
  EXPECT_FALSE(parsed.exitNow);
  EXPECT_FALSE(parsed.options.headless);
  EXPECT_EQ(parsed.options.scale, 3);
  EXPECT_FALSE(parsed.options.fullscreen);
  EXPECT_TRUE(parsed.options.dataDir.empty());
  EXPECT_TRUE(parsed.options.levelsPath.empty());
  EXPECT_EQ(parsed.options.startLevel, 0);
  EXPECT_EQ(parsed.out + parsed.err, "");
}

TEST(HostOptions, EveryOptionReachesItsField) {
  // 16 and 99 are the largest values accepted; the refusals below try 17 and 100. --headless needs
  // the --script given with it.
  const Parsed parsed =
      Parse({"--data", "run", "--scale", "16", "--fullscreen", "--headless", "--script",
             "a.txt", "--record", "b.txt", "--trace", "c.txt", "--levels", "mine.brakkel",
             "--level", "99"});
  ASSERT_FALSE(parsed.exitNow) << parsed.err;
  EXPECT_EQ(parsed.options.dataDir, "run");
  EXPECT_EQ(parsed.options.scale, 16);
  EXPECT_TRUE(parsed.options.fullscreen);
  EXPECT_TRUE(parsed.options.headless);
  EXPECT_EQ(parsed.options.scriptPath, "a.txt");
  EXPECT_EQ(parsed.options.recordPath, "b.txt");
  EXPECT_EQ(parsed.options.tracePath, "c.txt");
  EXPECT_EQ(parsed.options.levelsPath, "mine.brakkel");
  EXPECT_EQ(parsed.options.startLevel, 99);
}

TEST(HostOptions, BadOptionsAreRefusedByNameWithExitCodeTwo) {
  struct Case {
    std::vector<std::string> arguments;
    // Looked for as a substring of standard error. Since "--level" is also found inside
    // "--levels", some rows spell out more of the message to tell the two apart.
    std::string named;  // what the refusal must mention
  };
  // An option is not taken as another's value: in --script --headless it is --script that lacks
  // its file. --headless alone is refused by naming the missing --script. The twenty nines exceed
  // a 64-bit integer, so the number must be refused, not wrapped into range.
  const std::vector<Case> cases = {
      {{"--fast"}, "--fast"},
      {{"game.txt"}, "game.txt"},
      {{"-h"}, "-h"},
      {{"--data"}, "--data"},
      {{"--script", "--headless"}, "--script"},
      {{"--scale", "0"}, "--scale"},
      {{"--scale", "-2"}, "--scale"},
      {{"--scale", "3x"}, "--scale"},
      {{"--scale", "17"}, "--scale"},
      {{"--scale", ""}, "--scale"},
      // An empty name names no folder or file; taken, it would quietly do nothing.
      {{"--data", ""}, "--data"},
      {{"--script", ""}, "--script"},
      {{"--record", ""}, "--record"},
      {{"--trace", ""}, "--trace"},
      {{"--record", "r.txt", "--trace", ""}, "--trace"},
      {{"--headless"}, "--script"},
      {{"--headless", "--record", "r.txt"}, "--script"},
      {{"--levels"}, "--levels FILE"},
      {{"--levels", ""}, "--levels"},
      {{"--level"}, "--level N"},
      {{"--level", "0"}, "--level needs a level number from 1 to 99, not '0'"},
      {{"--level", "100"}, "--level needs a level number from 1 to 99, not '100'"},
      {{"--level", "-1"}, "--level"},
      {{"--level", "02"}, "--level"},
      {{"--level", "2nd"}, "--level"},
      {{"--level", "99999999999999999999"}, "--level"},
      {{"--levels", "--level", "3"}, "--levels"},
  };
  for (const Case& c : cases) {
    std::string line;
    // An empty argument shows in the trace only as an extra space.
    for (const std::string& argument : c.arguments) line += argument + " ";
    SCOPED_TRACE(line);
    const Parsed parsed = Parse(c.arguments);
    EXPECT_TRUE(parsed.exitNow);
    EXPECT_EQ(parsed.exitCode, 2);
    EXPECT_NE(parsed.err.find(c.named), std::string::npos) << parsed.err;
    // A refusal goes to standard error alone.
    EXPECT_EQ(parsed.out, "");
  }
}

TEST(HostOptions, VersionIsPrinted) {
  const Parsed parsed = Parse({"--version"});
  EXPECT_TRUE(parsed.exitNow);
  EXPECT_EQ(parsed.exitCode, 0);
  EXPECT_EQ(parsed.out, "brakkel 1.2\n");
}

TEST(HostOptions, HelpListsTheOptionsAndTheKeys) {
  // A valid option ahead of --help must not keep the help from being printed.
  const Parsed parsed = Parse({"--scale", "2", "--help"});
  EXPECT_TRUE(parsed.exitNow);
  EXPECT_EQ(parsed.exitCode, 0);
  for (const char* word : {"--data DIR", "--scale N", "--fullscreen", "--headless",
                           "--script FILE", "--record FILE", "--trace FILE", "--help",
                           "--version", "--levels FILE", "--level N", "Left", "Right", "Esc", "F11", "F12", "Up", "Down",
                           "Enter", "Space", "Alt+Enter", "PrintScreen", "real time",
                           "keyboard takes over", "game controller", "d-pad"}) {
    // An expectation, not an assertion, so one run reports every word missing from the help.
    EXPECT_NE(parsed.out.find(word), std::string::npos) << word;
  }
}

}  // namespace
