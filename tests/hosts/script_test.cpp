// Scripts: what the parser reads, what it refuses (with the line), and the recorder's output
// read back by the parser.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/common/script.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/written_files.h"

namespace fs = std::filesystem;

namespace {

KeyId Id(const char* name) { return FindKeyByName(name)->id; }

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
  EXPECT_EQ(script.startHundredths, 8639950);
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
  ASSERT_TRUE(Parse("# start: the title\n0 down Esc\n", script, error)) << error;
  EXPECT_EQ(script.startHundredths, 4320000);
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Script script;
    script.startHundredths = 123;
    std::string error;
    EXPECT_FALSE(Parse(c.text, script, error));
    EXPECT_EQ(error.substr(0, c.errorStart.size()), c.errorStart) << error;
    EXPECT_EQ(script.startHundredths, 123) << "a refused script leaves the result alone";
  }
}

TEST(ScriptRecorder, WritesWhatTheParserReadsBack) {
  const ScratchFolder folder("record");
  const fs::path path = folder / "run.txt";
  std::string error;
  {
    ScriptRecorder recorder;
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
  EXPECT_FALSE(refused.Open((folder / "no" / "run.txt").string(), 0, error));
  EXPECT_NE(error.find("no/run.txt"), std::string::npos) << error;
}

}  // namespace
