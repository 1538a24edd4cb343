// Scripts: what the parser reads, what it refuses (with the line), and the recorder's output
// read back by the parser.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "hosts/common/script.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/written_files.h"

namespace fs = std::filesystem;

namespace {

// Feeds scripts to the parser and compares the events, the start time or the refusal with values
// written beside each test. Parse wraps a string in a stream for the tests that hold their script
// in memory; the endless-line test passes ParseScript a stream buffer of its own, and the recorder
// test writes a real file in a scratch folder and parses that. The wording of refusals is compared
// too, so a changed parser message needs its expected text changed here. Id dereferences what the
// lookup returns, so it may be given only names the key table has.
KeyId Id(const char* name) { return FindKeyByName(name)->id; }

// Script and error go straight through to ParseScript, so a test can fill them first and see what
// a refusal leaves behind.
bool Parse(const std::string& text, Script& script, std::string& error) {
  std::istringstream in(text);
  return ParseScript(in, script, error);
}

TEST(ScriptParser, ReadsEventsStartTimeCommentsAndBlankLines) {
  const std::string text =
      "# a title screen and two shots\n"
      "\n"
      "# start 86399.5\n"
      "1500 down Enter\n"
      "  1540   up   Enter  # a tap\r\n"
      "1540 down Left\n"
      "2000 shot title.png\n"
      "\t2000 up Left\n"
      "90000 quit\n";
  Script script;
  std::string error;
  ASSERT_TRUE(Parse(text, script, error)) << error;
  // Hundredths of a second since midnight: 86399.5 s * 100 = 8639950, half a second before the day
  // ends.
  EXPECT_EQ(script.startHundredths, 8639950);
  // Nine lines give six events, as the comment, the blank line and the start line add none. The
  // assertion also keeps the loop below inside the expected table.
  ASSERT_EQ(script.events.size(), 6u);
  using Kind = ScriptEvent::Kind;
  struct Expected {
    int64_t ms;
    Kind kind;
    KeyId key;
    const char* shot;
    int line;
  };
  const Expected expected[] = {
      {1500, Kind::Down, Id("Enter"), "", 4}, {1540, Kind::Up, Id("Enter"), "", 5},
      {1540, Kind::Down, Id("Left"), "", 6},  {2000, Kind::Shot, 0, "title.png", 7},
      {2000, Kind::Up, Id("Left"), "", 8},    {90000, Kind::Quit, 0, "", 9},
  };
  for (size_t i = 0; i < script.events.size(); ++i) {
    SCOPED_TRACE(i);
    const ScriptEvent& event = script.events[i];
    EXPECT_EQ(event.ms, expected[i].ms);
    EXPECT_EQ(event.kind, expected[i].kind);
    // Shots and quits have no key to compare; the 0 in their rows only fills the column.
    if (event.kind == Kind::Down || event.kind == Kind::Up) {
      EXPECT_EQ(event.key, expected[i].key);
    }
    EXPECT_EQ(event.shotPath, expected[i].shot);
    EXPECT_EQ(event.line, expected[i].line);
  }
}

TEST(ScriptParser, StartsAtNoonWithoutAStartLine) {
  Script script;
  std::string error;
  // The colon makes the word "start:" and not "start", so this is a plain comment and noon stays:
  // 43200 s * 100 = 4320000. Esc is still down at the end, which is accepted.
  ASSERT_TRUE(Parse("# start: the title\n0 down Esc\n", script, error)) << error;
  EXPECT_EQ(script.startHundredths, 4320000);
  // The same Script still holds the Esc event here, so this also shows that a parse replaces
  // earlier events and does not add to them.
  ASSERT_TRUE(Parse("", script, error)) << error;
  EXPECT_TRUE(script.events.empty());
}

TEST(ScriptParser, RefusesBadLinesWithTheirNumber) {
  struct Case {
    std::string text;
    std::string errorStart;  // "line N: " and enough of the reason to tell it apart
  };
  const Case cases[] = {
      {"10 press Enter\n", "line 1: unknown verb 'press'"},
      {"# ok\n10 down Return\n", "line 2: unknown key 'Return'"},
      {"10 down enter\n", "line 1: unknown key 'enter'"},
      {"-5 down Enter\n", "line 1: bad time '-5'"},
      {"1.5 down Enter\n", "line 1: bad time '1.5'"},
      {"soon quit\n", "line 1: bad time 'soon'"},
      {"1000000000000000 quit\n", "line 1: bad time"},
      {"\n\n10 down A\n5 up A\n", "line 4: time 5 is earlier than 10"},
      {"10 down A\n20 down A\n", "line 2: A is already down"},
      {"10 down A\n20 up A\n30 up A\n", "line 3: A is not down"},
      {"10 up Space\n", "line 1: Space is not down"},
      {"10 shot\n", "line 1: 'shot' needs a file name"},
      {"10 down\n", "line 1: 'down' needs a key name"},
      {"10\n", "line 1: a verb is missing"},
      {"10 down A B\n", "line 1: extra words after 'down': 'B'"},
      {"10 shot a.png b.png\n", "line 1: extra words after 'shot'"},
      {"10 quit now\n", "line 1: extra words after 'quit': 'now'"},
      {"# start noon\n", "line 1: bad start time 'noon'"},
      {"# start 86400\n", "line 1: bad start time '86400'"},
      {"# start 100.125\n", "line 1: bad start time '100.125'"},
      {"# start -1\n", "line 1: bad start time '-1'"},
      {"# start\n", "line 1: '# start' needs one time of day"},
      {"# start 100\n# start 200\n", "line 2: the start time is given twice"},
      // Shots stay in the folder the game was started in.
      {"10 shot /home/someone/notes.txt\n", "line 1: the shot '/home/someone/notes.txt' is an "
                                            "absolute name"},
      {"# ok\n10 shot ../notes.txt\n", "line 2: the shot '../notes.txt' climbs out with '..'"},
      {"10 shot shots/../../notes.txt\n", "line 1: the shot 'shots/../../notes.txt' climbs out"},
      {"10 shot shots/..\n", "line 1: the shot 'shots/..' climbs out"},
      {"10 shot ..\n", "line 1: the shot '..' climbs out"},
      {"10 shot shots/\n", "line 1: the shot 'shots/' names a folder"},
      {"10 shot .\n", "line 1: the shot '.' names a folder"},
      // A line is short: the limit, then one over it, a comment too.
      {"10 quit\n" + std::string(MAX_SCRIPT_LINE_LENGTH + 1, 'x') + "\n",
       "line 2: longer than 4096 characters"},
      {"#" + std::string(MAX_SCRIPT_LINE_LENGTH, ' ') + "\n10 quit\n",
       "line 1: longer than 4096 characters"},
      {std::string(MAX_SCRIPT_LINE_LENGTH + 1, '1'), "line 1: longer than 4096 characters"},
      // A byte order mark counts only before the first line.
      {"10 quit\n\xEF\xBB\xBF" "20 quit\n", "line 2: bad time '\xEF\xBB\xBF" "20'"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF" "10 quit\n", "line 1: bad time '\xEF\xBB\xBF" "10'"},
      // A word is echoed to its first 40 characters, whole UTF-8 characters, no control bytes.
      {std::string(100, '9') + " quit\n", "line 1: bad time '" + std::string(40, '9') + "...':"},
      {"10 " + std::string(3000, 'v') + "\n", "line 1: unknown verb '" + std::string(40, 'v') +
                                                "...':"},
      {"10 down \x1b]0;owned\x07\n", "line 1: unknown key '?]0;owned?'"},
      {"10 " + std::string(300, '\xAB') + "\n",  // not UTF-8: four bytes a character at most
       "line 1: unknown verb '" + std::string(160, '\xAB') + "...':"},
      {"10 shot /" + std::string(60, 'd') + "\n",
       "line 1: the shot '/" + std::string(39, 'd') + "...' is an absolute name"},
  };
  for (const Case& c : cases) {
    // Cut to 60 bytes, because some of these texts run past 4096 characters.
    SCOPED_TRACE(c.text.substr(0, 60));
    Script script;
    // A value that is neither the noon default nor a time in the table, so a parser that reset or
    // set the start before refusing would be noticed below.
    script.startHundredths = 123;
    std::string error;
    EXPECT_FALSE(Parse(c.text, script, error));
    // Only the beginning is compared, so a row may stop before the list of choices or other
    // advice. An error shorter than the expected start fails as well.
    EXPECT_EQ(error.substr(0, c.errorStart.size()), c.errorStart) << error;
    EXPECT_LT(error.size(), 300u) << "a refusal is a line, whatever the script holds";
    EXPECT_EQ(script.startHundredths, 123) << "a refused script leaves the result alone";
  }
}

TEST(ScriptParser, EchoesWholeUtf8CharactersOfALongWord) {
  std::string word;
  // Each character takes two bytes, so the word is 100 bytes long and its first 40 characters are
  // the 80 bytes expected below. A cut counted in bytes would keep only 20 of them.
  for (int i = 0; i < 50; ++i) word += "\xC3\xA9";  // e with an acute accent
  Script script;
  std::string error;
  ASSERT_FALSE(Parse("10 " + word + "\n", script, error));
  EXPECT_EQ(error, "line 1: unknown verb '" + word.substr(0, 80) + "...': down, up, shot or quit");
}

TEST(ScriptParser, ReadsWhatStaysWithinTheLimits) {
  // One short of the limit, so that "#" in front makes a line of exactly 4096 characters, the
  // longest one accepted.
  const std::string longest(MAX_SCRIPT_LINE_LENGTH - 1, ' ');
  struct Case {
    std::string text;
    int64_t startHundredths;
    std::vector<std::string> shots;  // the names, as given
  };
  // A lone byte order mark is an empty script. Two dots are refused only as a whole part of a
  // path, so "a..b.png" and "..c/d.png" pass, and "./" and "//" are kept as written.
  const Case cases[] = {
      {"\xEF\xBB\xBF# start 100\n10 quit\n", 10000, {}},
      {"\xEF\xBB\xBF" "10 shot a.png\r\n", 4320000, {"a.png"}},
      {"\xEF\xBB\xBF", 4320000, {}},
      {"#" + longest + "\n10 shot a.png\n", 4320000, {"a.png"}},
      {"10 shot a.png\n#" + longest, 4320000, {"a.png"}},
      {"10 shot shots/title.png\n20 shot ./b.png\n30 shot a..b.png\n40 shot ..c/d.png\n"
       "50 shot shots//e.png\n",
       4320000,
       {"shots/title.png", "./b.png", "a..b.png", "..c/d.png", "shots//e.png"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    Script script;
    std::string error;
    ASSERT_TRUE(Parse(c.text, script, error)) << error;
    EXPECT_EQ(script.startHundredths, c.startHundredths);
    std::vector<std::string> shots;
    for (const ScriptEvent& event : script.events) {
      if (event.kind == ScriptEvent::Kind::Shot) shots.push_back(event.shotPath);
    }
    EXPECT_EQ(shots, c.shots);
  }
}

TEST(ScriptParser, TakesAMillionEventsAndRefusesOneMore) {
  std::string text = "# lines are counted apart from events\n";
  // Repeated times are accepted, and a quit does not end the parsing: the lines after it are still
  // read and counted.
  for (size_t i = 0; i < MAX_SCRIPT_EVENTS; ++i) text += "1 quit\n";
  Script script;
  std::string error;
  ASSERT_TRUE(Parse(text, script, error)) << error;
  EXPECT_EQ(script.events.size(), MAX_SCRIPT_EVENTS);
  EXPECT_EQ(script.events.back().line, int64_t{MAX_SCRIPT_EVENTS} + 1);
  ASSERT_FALSE(Parse(text + "2 quit\n", script, error));
  EXPECT_EQ(error, "line 1000002: more than 1000000 events, more than any script needs");
}

// A stream of one endless line that counts what is taken from it.
class EndlessLine : public std::streambuf {
 public:
  // Counts what was put into the buffer, not what the parser took out, so it grows 512 at a time.
  size_t handedOut = 0;

 protected:
  // Called when the buffer has been used up. It holds no newline, so the line never ends, and the
  // first character is returned without being consumed, as streambuf requires.
  int_type underflow() override {
    if (handedOut >= LIMIT) return traits_type::eof();
    chunk_.fill('7');
    setg(chunk_.data(), chunk_.data(), chunk_.data() + chunk_.size());
    handedOut += chunk_.size();
    return traits_type::to_int_type(chunk_[0]);
  }

 private:
  static constexpr size_t LIMIT = size_t{64} << 20;  // ends a parser that reads it all
  std::array<char, 512> chunk_{};
};

TEST(ScriptParser, StopsReadingAnEndlessLineAtTheLimit) {
  EndlessLine endless;
  std::istream in(&endless);
  Script script;
  std::string error;
  EXPECT_FALSE(ParseScript(in, script, error));
  EXPECT_EQ(error, "line 1: longer than 4096 characters, more than any script line needs");
  // The 4096 allowed characters fill eight chunks of 512. Seeing that one more follows takes a
  // ninth, which gives 4608, the most allowed here.
  EXPECT_LE(endless.handedOut, MAX_SCRIPT_LINE_LENGTH + 512) << "the rest of the line was read";
}

TEST(ScriptRecorder, WritesWhatTheParserReadsBack) {
  const ScratchFolder folder("record");
  const fs::path path = folder / "run.txt";
  std::string error;
  {
    ScriptRecorder recorder;
    // 8639905 hundredths are 86399.05 s. The zero after the point matters: without it the line
    // would read 86399.5 and come back as 8639950.
    ASSERT_TRUE(recorder.Open(path.string(), 8639905, error)) << error;
    recorder.KeyEvent(0, Id("Enter"), true);
    recorder.KeyEvent(16, Id("Enter"), false);
    recorder.KeyEvent(16, Id("Right"), true);
    recorder.KeyEvent(123456, Id("Right"), false);
    // Flushed line by line into the hidden temporary: a run that is killed keeps what it
    // took there, and the file itself appears only when the recording is whole.
    EXPECT_EQ(WrittenSoFar(path),
              "# start 86399.05\n0 down Enter\n16 up Enter\n16 down Right\n123456 up Right\n");
    EXPECT_FALSE(fs::exists(path));
    // Supplies the quit at 200000 ms that is read back below as the fifth event, after the four
    // key events.
    EXPECT_TRUE(recorder.End(200000));
    EXPECT_TRUE(recorder.Close()) << recorder.Failure();
  }
  EXPECT_EQ(TemporariesBeside(path), std::vector<fs::path>{});
  std::ifstream in(path);
  Script script;
  ASSERT_TRUE(ParseScript(in, script, error)) << error;
  EXPECT_EQ(script.startHundredths, 8639905);
  ASSERT_EQ(script.events.size(), 5u);
  EXPECT_EQ(script.events[3].ms, 123456);
  EXPECT_EQ(script.events[3].kind, ScriptEvent::Kind::Up);
  EXPECT_EQ(script.events[3].key, Id("Right"));
  EXPECT_EQ(script.events[4].ms, 200000);
  EXPECT_EQ(script.events[4].kind, ScriptEvent::Kind::Quit);

  ScriptRecorder refused;
  // The folder "no" was never made, so opening must fail at once, with the path in the message.
  EXPECT_FALSE(refused.Open((folder / "no" / "run.txt").string(), 0, error));
  EXPECT_NE(error.find("no/run.txt"), std::string::npos) << error;
}

}  // namespace
