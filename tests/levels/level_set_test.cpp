// Level set text: what is refused and where, what is taken, and the text written back.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "levels/level_set.h"

namespace {

constexpr const char* HEADING = "Brakkel level set\n";
// The first `count` of seventeen rows with two blocks, in the first and the last row.
std::string Rows(int count = FIELD_ROWS) {
  // The block in row 17 appears only at the full count; Rows(16) still has the one in row 1, so
  // the missing row is its only fault.
  std::string rows;
  for (int i = 1; i <= count; ++i) {
    rows += i == 1 ? "1............." : i == FIELD_ROWS ? ".............4" : "..............";
    rows += "\n";
  }
  return rows;
}
// With the default rows a level takes 18 lines, its name line and 17 rows; the expected line
// numbers below count on this.
std::string Level(const std::string& name, const std::string& rows = Rows()) {
  return "Level: " + name + "\n" + rows;
}
// The pieces are joined as they are, each bringing its own line ends, so a piece may also be a
// stray line.
std::string Set(const std::vector<std::string>& levels) {
  std::string text = HEADING;
  for (const std::string& level : levels) text += level;
  return text;
}
// Seventeen rows of one block each with row `at` (1 to 17) replaced; with 0, no block at all.
std::string RowsWith(int at, const std::string& row) {
  // The replacement goes in as given, whatever its length. Rows count from 1, so 0 matches none of
  // them and turns every row empty.
  std::string rows;
  for (int i = 1; i <= FIELD_ROWS; ++i) {
    rows += (i == at ? row : at == 0 ? ".............." : "..1...........") + "\n";
  }
  return rows;
}

// One refused text and the fault expected for it. Lines count from 1; 0 stands for a fault of the
// whole file, as in the size case.
struct BadSet {
  const char* what;
  std::string text;
  int64_t line;
  std::string message;
};

// A failing case is named by what it is, not by its bytes.
void PrintTo(const BadSet& bad, std::ostream* out) { *out << bad.what; }

class RefusedSet : public ::testing::TestWithParam<BadSet> {};

TEST_P(RefusedSet, GivesTheFirstFaultsLineAndLeavesTheSetAlone) {
  const BadSet& bad = GetParam();
  LevelSet set;
  // The set starts with one named level, so that clearing it or adding the levels read before the
  // fault shows up in the comparison.
  set.levels.resize(1);
  set.levels[0].name = "kept";
  const LevelSet before = set;
  LevelSetProblem problem;
  ASSERT_FALSE(ParseLevelSet(bad.text, set, problem)) << bad.text;
  EXPECT_EQ(problem.line, bad.line);
  EXPECT_EQ(problem.message, bad.message);
  EXPECT_EQ(set, before) << "a refused text must not change the set";
}

std::string Many(int count) {
  std::vector<std::string> levels;
  for (int i = 1; i <= count; ++i) levels.push_back(Level("L" + std::to_string(i)));
  return Set(levels);
}

const BadSet BadSets[] = {
    {"empty", "", 1, "not a level set: its first line is not 'Brakkel level set'"},
    {"another_heading", "Brakkel level sets\n" + Level("A"), 1,
     "not a level set: its first line is not 'Brakkel level set'"},
    {"heading_not_first", "\n" + std::string(HEADING) + Level("A"), 1,
     "not a level set: its first line is not 'Brakkel level set'"},
    {"no_level", std::string(HEADING) + "# nothing yet\n\n", 3,
     "the set has no level; a set has at least one"},
    {"only_heading", HEADING, 1, "the set has no level; a set has at least one"},
    {"text_before_first_level", Set({"Title: mine\n", Level("A")}), 2,
     "before the first 'Level:' line only blank lines and comments may stand"},
    {"row_before_first_level", Set({"1.............\n", Level("A")}), 2,
     "before the first 'Level:' line only blank lines and comments may stand"},
    {"short_row", Set({Level("A"), Level("B", RowsWith(2, "1.1.1.1.1.1.1"))}), 22,
     "row 2 of level 2 has 13 cells; a row has 14"},
    {"long_row", Set({Level("A", RowsWith(3, "1.1.1.1.1.1.1.1"))}), 5,
     "row 3 of level 1 has 15 cells; a row has 14"},
    {"empty_rows_end_a_level", Set({Level("A", RowsWith(16, "") )}), 2,
     "level 1 has 15 rows; a level has 17"},
    {"unknown_cell", Set({Level("A", RowsWith(4, "..x..........."))}), 6,
     "row 4 of level 1 has 'x' in column 3; a cell is '.' or 1 to 4"},
    {"lit_cell", Set({Level("A", RowsWith(1, ".............5"))}), 3,
     "row 1 of level 1 has '5' in column 14; a cell is '.' or 1 to 4"},
    {"zero_cell", Set({Level("A", RowsWith(1, "0............."))}), 3,
     "row 1 of level 1 has '0' in column 1; a cell is '.' or 1 to 4"},
    {"blank_inside_a_row", Set({Level("A", RowsWith(1, "...... ......."))}), 3,
     "row 1 of level 1 has ' ' in column 7; a cell is '.' or 1 to 4"},
    {"tab_inside_a_row", Set({Level("A", RowsWith(1, "......\t......."))}), 3,
     "row 1 of level 1 has byte 0x09 in column 7; a cell is '.' or 1 to 4"},
    {"utf8_in_a_row", Set({Level("A", RowsWith(1, "..\xC3\xA9.........."))}), 3,
     "row 1 of level 1 has byte 0xC3 in column 3; a cell is '.' or 1 to 4"},
    {"sixteen_rows", Set({Level("A"), Level("B", Rows(16)), Level("C")}), 20,
     "level 2 has 16 rows; a level has 17"},
    {"sixteen_rows_at_the_end", Set({Level("A"), Level("B", Rows(16))}), 20,
     "level 2 has 16 rows; a level has 17"},
    {"no_rows", Set({Level("A", "")}), 2, "level 1 has 0 rows; a level has 17"},
    {"eighteen_rows", Set({Level("A", Rows() + "..............\n")}), 20,
     "level 1 has more than 17 rows; a level has 17"},
    {"row_after_a_gap", Set({Level("A"), "\n1.............\n"}), 21,
     "this line is in no level: a level's rows follow its 'Level:' line with no gap"},
    {"comment_inside_rows", Set({Level("A", RowsWith(8, "# half way"))}), 2,
     "level 1 has 7 rows; a level has 17"},
    {"name_of_38", Set({Level("A"), Level(std::string(38, 'n'))}), 20,
     "the name of level 2 has 38 characters; a name has at most 37"},
    {"name_with_tab", Set({Level("A\tB")}), 2,
     "the name of level 1 has byte 0x09; a name has only printable ASCII characters"},
    {"name_with_utf8", Set({Level("Caf\xC3\xA9")}), 2,
     "the name of level 1 has byte 0xC3; a name has only printable ASCII characters"},
    {"name_with_delete", Set({Level("A\x7F")}), 2,
     "the name of level 1 has byte 0x7F; a name has only printable ASCII characters"},
    {"no_block", Set({Level("A"), Level("Empty", RowsWith(0, ""))}), 20,
     "level 2 has no block; a level needs at least one"},
    {"hundred_levels", Many(100), 1 + 99 * 18 + 1, "more than 99 levels; a set has at most 99"},
    {"too_large", std::string(HEADING) + std::string(MAX_LEVEL_SET_BYTES, '#'), 0,
     "the file has 65554 bytes; a level set has at most 65536"},
};

// GoogleTest builds the test names from these strings, so each must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(LevelSet, RefusedSet, ::testing::ValuesIn(BadSets),
                         [](const auto& info) { return std::string(info.param.what); });

// A set as a player might write it: a byte order mark, CR LF line ends, comments and blank
// lines between levels, blanks after rows and round names.
TEST(LevelSet, TakesWhatEditorsLeave) {
  // The literal is split after the byte order mark because a hex escape takes every hex digit that
  // follows, and the B of Brakkel is one.
  std::string text =
      "\xEF\xBB\xBF" "Brakkel level set\r\n"
      "# two levels\r\n"
      "\r\n"
      "Level:   The Cross  \r\n";
  for (int row = 1; row <= FIELD_ROWS; ++row) {
    // Row 9 has all its 14 cells before two blanks and a tab; unless these are dropped before the
    // length is checked, the row would count 17.
    text += row == 9 ? "12341234123412  \t\r\n" : "......3.......\r\n";
  }
  // The second level has no blank after its colon, and its rows end in LF alone: both kinds of
  // line end may stand in one text.
  text += "\r\n   # between\r\nLevel:Last\r\n";
  for (int row = 1; row <= FIELD_ROWS; ++row) text += row == FIELD_ROWS ? "4............." : "..............\n";

  LevelSet set;
  LevelSetProblem problem;
  ASSERT_TRUE(ParseLevelSet(text, set, problem)) << problem.line << ": " << problem.message;
  ASSERT_EQ(set.levels.size(), 2u);
  EXPECT_EQ(set.levels[0].name, "The Cross");
  EXPECT_EQ(set.levels[1].name, "Last");
  // The cells count from 0, so cells[8] is row 9, and index 6 is column 7, where the other rows
  // have their 3.
  const int16_t crossRow[FIELD_COLUMNS] = {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2};
  for (int column = 0; column < FIELD_COLUMNS; ++column) {
    EXPECT_EQ(set.levels[0].cells[8][column], crossRow[column]) << "column " << column + 1;
    EXPECT_EQ(set.levels[0].cells[0][column], column == 6 ? 3 : 0) << "column " << column + 1;
  }
  int lastBlocks = 0;
  for (const auto& row : set.levels[1].cells)
    for (int16_t cell : row) lastBlocks += cell != 0;
  EXPECT_EQ(lastBlocks, 1);
  EXPECT_EQ(set.levels[1].cells[16][0], 4);
}

TEST(LevelSet, NamesFromEmptyToTheLongestTaken) {
  const std::string longest(MAX_LEVEL_NAME_LENGTH, '~');
  // All ASCII punctuation with the first and last of the digits and letters, 39 characters. Taking
  // 37 from index 1 drops the leading blank, which would be trimmed from a name, and the tilde,
  // which the longest name already tries.
  const std::string printable = " !\"#$%&'()*+,-./09:;<=>?@AZ[\\]^_`az{|}~";
  for (const std::string& name : {std::string(), longest, printable.substr(1, 37)}) {
    LevelSet set;
    LevelSetProblem problem;
    ASSERT_TRUE(ParseLevelSet(Set({Level(name)}), set, problem))
        << "'" << name << "': " << problem.line << ": " << problem.message;
    EXPECT_EQ(set.levels.at(0).name, name);
  }
}

TEST(LevelSet, NinetyNineLevelsTaken) {
  LevelSet set;
  LevelSetProblem problem;
  ASSERT_TRUE(ParseLevelSet(Many(MAX_LEVELS_IN_SET), set, problem)) << problem.message;
  ASSERT_EQ(set.levels.size(), 99u);
  EXPECT_EQ(set.levels[98].name, "L99");
}

TEST(LevelSet, TheLargestFileTaken) {
  std::string text = Set({Level("A")});
  // The set with level A is 18 + 9 + 17 * 15 = 282 bytes, so one comment of 65253 number signs and
  // a line end bring it to exactly 65536.
  text += std::string(MAX_LEVEL_SET_BYTES - text.size() - 1, '#') + "\n";
  ASSERT_EQ(text.size(), MAX_LEVEL_SET_BYTES);
  LevelSet set;
  LevelSetProblem problem;
  EXPECT_TRUE(ParseLevelSet(text, set, problem)) << problem.line << ": " << problem.message;
}

// Writing and reading back gives the same set, and the same text a second time.
TEST(LevelSet, WrittenTextReadsBackTheSameSet) {
  LevelSet set;
  for (int level = 0; level < 3; ++level) {
    LevelLayout layout;
    // The names try the longest length and a number sign inside a name, which must not be read as
    // the start of a comment.
    layout.name = level == 0 ? std::string(MAX_LEVEL_NAME_LENGTH, 'W') : "Level #" + std::to_string(level);
    // In the first level rows 0 to 4 hold 0, 3, 1, 4 and 2, so empty cells and all four colours
    // are written.
    for (int row = 0; row < FIELD_ROWS; ++row)
      for (int column = 0; column < FIELD_COLUMNS; ++column)
        layout.cells[row][column] = static_cast<int16_t>((row * 3 + column * 5 + level) % 5);
    set.levels.push_back(layout);
  }
  const std::string text = LevelSetText(set);
  EXPECT_TRUE(StartsAsLevelSet(text));
  LevelSet back;
  LevelSetProblem problem;
  ASSERT_TRUE(ParseLevelSet(text, back, problem)) << problem.line << ": " << problem.message;
  EXPECT_EQ(back, set);
  EXPECT_EQ(LevelSetText(back), text);
}

TEST(LevelSet, WrittenTextIsTheFormatPlayersWrite) {
  LevelSet set;
  set.levels.resize(1);
  set.levels[0].name = "Corner";
  set.levels[0].cells[0][0] = 2;
  set.levels[0].cells[16][13] = 3;
  // The writer puts a blank line after the heading and one blank after the colon. The loop adds
  // rows 2 to 16, the 15 without a block.
  std::string expected = "Brakkel level set\n\nLevel: Corner\n2.............\n";
  for (int row = 2; row < FIELD_ROWS; ++row) expected += "..............\n";
  expected += ".............3\n";
  EXPECT_EQ(LevelSetText(set), expected);
}

TEST(LevelSet, StartsAsLevelSetByItsFirstLineOnly) {
  // A CR before the line end is allowed, a trailing blank is not, and the heading may end the
  // text. The last text is given its length of 8, since a string made from the literal alone would
  // stop at the first zero byte.
  const struct {
    std::string text;
    bool set;
  } cases[] = {
      {"Brakkel level set", true},
      {"Brakkel level set\r\nanything", true},
      {"\xEF\xBB\xBF" "Brakkel level set\n", true},
      {"Brakkel level set \n", false},
      {"brakkel level set\n", false},
      {"\nBrakkel level set\n", false},
      {"Brakkel level", false},
      {"", false},
      {std::string("RIFF\0\0\0\0", 8), false},
  };
  for (const auto& c : cases) EXPECT_EQ(StartsAsLevelSet(c.text), c.set) << "'" << c.text << "'";
}

// The example players are shown is a set the game takes.
TEST(LevelSet, TheDocumentsExampleIsASet) {
  std::ifstream in(BRAKKEL_SOURCE_DIR "/docs/levels.md");
  ASSERT_TRUE(in) << BRAKKEL_SOURCE_DIR "/docs/levels.md";
  std::stringstream whole;
  whole << in.rdbuf();
  const std::string doc = whole.str();
  // Searching with the fence keeps a heading in running text from being taken for the example.
  // Adding 4 steps over the opening fence and its line end, so the next fence found is the closing
  // one.
  const size_t start = doc.find("```\nBrakkel level set\n");
  ASSERT_NE(start, std::string::npos) << "no example set in docs/levels.md";
  const size_t end = doc.find("```\n", start + 4);
  ASSERT_NE(end, std::string::npos);
  LevelSet set;
  LevelSetProblem problem;
  ASSERT_TRUE(ParseLevelSet(doc.substr(start + 4, end - start - 4), set, problem))
      << "docs/levels.md's example, line " << problem.line << ": " << problem.message;
  ASSERT_EQ(set.levels.size(), 2u);
  EXPECT_EQ(set.levels[0].name, "Two Rows");
  EXPECT_EQ(set.levels[1].name, "Four Corners");
  EXPECT_EQ(set.levels[1].cells[16][13], 4);
}

}  // namespace
