// The level set's text: parsed line by line into a scratch set that is handed over only when
// the whole text has been read without a fault, and written back line by line.
#include "levels/level_set.h"

#include <cstdio>
#include <utility>

namespace {

// Compared with the whole first line, so even a blank after it makes the text no level set.
constexpr std::string_view SET_HEADING = "Brakkel level set";
constexpr std::string_view LEVEL_PREFIX = "Level:";
// The UTF-8 mark some editors put before the text; left in, it would make the heading comparison
// fail.
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
// A '.' is cell value 0 and a digit is its own value. The digit 0 is not accepted.
constexpr std::string_view CELL_CHARACTERS = ".1234";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Rows are trimmed only at the end: a leading blank would shift the columns, so AddRow reports it
// as a wrong character.
std::string_view TrimEnd(std::string_view text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return TrimEnd(text);
}

// The text's lines one by one, numbered from 1, with a CR before the LF taken away.
class Lines {
 public:
  explicit Lines(std::string_view text) : rest_(text) {
    if (rest_.starts_with(BYTE_ORDER_MARK)) rest_.remove_prefix(BYTE_ORDER_MARK.size());
  }
  // A final LF starts no further line, and a last line without one still counts: "a\nb\n" and
  // "a\nb" both give two lines. The line is a view into the text, which must outlive it.
  bool Next(std::string_view& line) {
    if (rest_.empty()) return false;
    const size_t end = rest_.find('\n');
    line = rest_.substr(0, end);
    rest_ = end == std::string_view::npos ? std::string_view() : rest_.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    ++number_;
    return true;
  }
  int64_t Number() const { return number_; }

 private:
  std::string_view rest_;
  int64_t number_ = 0;
};

bool IsBlankOrComment(std::string_view line) {
  const std::string_view content = Trim(line);
  return content.empty() || content.front() == '#';
}

// A character as a player would want it named: itself when it prints, else its byte.
std::string Shown(char c) {
  // Without the cast a byte from 0x80 up could be negative and print with leading FFs. A tab comes
  // out as byte 0x09.
  const auto byte = static_cast<unsigned char>(c);
  char text[16];
  if (byte >= 0x20 && byte <= 0x7E) {
    std::snprintf(text, sizeof text, "'%c'", c);
  } else {
    std::snprintf(text, sizeof text, "byte 0x%02X", byte);
  }
  return text;
}

// Reads one text into set, whose last level is the one being filled. The first fault ends the
// parse and is kept in problem, and set may then hold a half-read level.
class Parser {
 public:
  // Returns false so that a check can record its fault and leave in one statement.
  bool Fail(int64_t line, std::string message) {
    problem.line = line;
    problem.message = std::move(message);
    return false;
  }

  // The level's name from its "Level:" line.
  bool StartLevel(std::string_view line, int64_t number) {
    if (set.levels.size() == MAX_LEVELS_IN_SET) {
      return Fail(number, "more than " + std::to_string(MAX_LEVELS_IN_SET) +
                              " levels; a set has at most " + std::to_string(MAX_LEVELS_IN_SET));
    }
    const std::string level = std::to_string(set.levels.size() + 1);
    const std::string_view name = Trim(line.substr(LEVEL_PREFIX.size()));
    if (name.size() > MAX_LEVEL_NAME_LENGTH) {
      return Fail(number, "the name of level " + level + " has " + std::to_string(name.size()) +
                              " characters; a name has at most " +
                              std::to_string(MAX_LEVEL_NAME_LENGTH));
    }
    // The check goes byte by byte, so an accented letter in UTF-8 is reported by its first byte.
    for (char c : name) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte > 0x7E) {
        return Fail(number, "the name of level " + level + " has " + Shown(c) +
                                "; a name has only printable ASCII characters");
      }
    }
    set.levels.emplace_back();
    set.levels.back().name = std::string(name);
    // EndLevel's faults concern the level as a whole, so they are reported at this line and not
    // where the rows stopped.
    levelLine = number;
    rows = 0;
    return true;
  }

  // The caller makes sure that rows is below FIELD_ROWS; the cells are written at that index
  // without another check.
  bool AddRow(std::string_view line, int64_t number) {
    const std::string where =
        "row " + std::to_string(rows + 1) + " of level " + std::to_string(set.levels.size());
    const std::string_view row = TrimEnd(line);
    // Characters are checked before the length, so a row of 15 with an x in third place is
    // reported for the x in column 3, not for its length.
    for (size_t column = 0; column < row.size(); ++column) {
      if (CELL_CHARACTERS.find(row[column]) == std::string_view::npos) {
        return Fail(number, where + " has " + Shown(row[column]) + " in column " +
                                std::to_string(column + 1) + "; a cell is '.' or 1 to 4");
      }
    }
    if (row.size() != FIELD_COLUMNS) {
      return Fail(number, where + " has " + std::to_string(row.size()) + " cells; a row has " +
                              std::to_string(FIELD_COLUMNS));
    }
    LevelLayout& level = set.levels.back();
    for (int column = 0; column < FIELD_COLUMNS; ++column) {
      level.cells[rows][column] = row[column] == '.' ? 0 : static_cast<int16_t>(row[column] - '0');
    }
    ++rows;
    return true;
  }

  // A level's faults that show only once its rows are over.
  bool EndLevel() {
    const std::string level = std::to_string(set.levels.size());
    // Only too few rows can show here, since Parse refuses a row past the last one as it comes.
    if (rows != FIELD_ROWS) {
      return Fail(levelLine, "level " + level + " has " + std::to_string(rows) +
                                 " rows; a level has " + std::to_string(FIELD_ROWS));
    }
    // An empty field would start the next level at once.
    for (const auto& row : set.levels.back().cells) {
      for (int16_t cell : row) {
        if (cell != 0) return true;
      }
    }
    return Fail(levelLine, "level " + level + " has no block; a level needs at least one");
  }

  bool Parse(std::string_view text) {
    if (text.size() > MAX_LEVEL_SET_BYTES) {
      return Fail(0, "the file has " + std::to_string(text.size()) +
                         " bytes; a level set has at most " +
                         std::to_string(MAX_LEVEL_SET_BYTES));
    }
    Lines lines(text);
    std::string_view line;
    if (!lines.Next(line) || line != SET_HEADING) {
      return Fail(1, "not a level set: its first line is not '" + std::string(SET_HEADING) + "'");
    }
    // Between levels (before the first, or after a level's rows and a gap) and inside a
    // level's rows.
    enum class Place { BeforeFirst, Rows, Between } place = Place::BeforeFirst;
    while (lines.Next(line)) {
      const int64_t number = lines.Number();
      // The prefix must begin the line; an indented one is taken as a row or a stray line. This
      // local hides the member levelLine, which StartLevel sets.
      const bool levelLine = line.starts_with(LEVEL_PREFIX);
      // A blank line or a comment ends the rows, so a comment after row 5 gives a level with 5
      // rows, which EndLevel refuses. A following "Level:" line ends them too, without a gap.
      if (place == Place::Rows && (levelLine || IsBlankOrComment(line))) {
        if (!EndLevel()) return false;
        place = Place::Between;
      }
      if (levelLine) {
        if (!StartLevel(line, number)) return false;
        place = Place::Rows;
      } else if (place == Place::Rows) {
        if (rows == FIELD_ROWS) {
          return Fail(number, "level " + std::to_string(set.levels.size()) +
                                  " has more than " + std::to_string(FIELD_ROWS) +
                                  " rows; a level has " + std::to_string(FIELD_ROWS));
        }
        if (!AddRow(line, number)) return false;
      } else if (!IsBlankOrComment(line)) {
        return Fail(number, place == Place::BeforeFirst
                                ? "before the first 'Level:' line only blank lines and "
                                  "comments may stand"
                                : "this line is in no level: a level's rows follow its "
                                  "'Level:' line with no gap");
      }
    }
    // A level whose rows run to the end of the text has met no line that ended it, so it is
    // checked here.
    if (place == Place::Rows && !EndLevel()) return false;
    if (set.levels.empty()) {
      return Fail(lines.Number(), "the set has no level; a set has at least one");
    }
    return true;
  }

  LevelSet set;
  LevelSetProblem problem;
  int64_t levelLine = 0;
  // Rows read so far in the current level, which is also the index of the next one.
  int rows = 0;
};

}  // namespace

bool StartsAsLevelSet(std::string_view text) {
  Lines lines(text);
  std::string_view line;
  return lines.Next(line) && line == SET_HEADING;
}

// On a fault only problem is written and the caller's set stays as it was; on success only set is
// written.
bool ParseLevelSet(std::string_view text, LevelSet& set, LevelSetProblem& problem) {
  Parser parser;
  if (!parser.Parse(text)) {
    problem = std::move(parser.problem);
    return false;
  }
  set = std::move(parser.set);
  return true;
}

// ParseLevelSet reads this text back to the same cells if they are 0 to 4 and the set keeps the
// parser's limits. Blanks around a name are lost on the way, since the parser trims them.
std::string LevelSetText(const LevelSet& set) {
  std::string text(SET_HEADING);
  text += '\n';
  for (const LevelLayout& level : set.levels) {
    text += '\n';
    text += LEVEL_PREFIX;
    text += ' ';
    text += level.name;
    text += '\n';
    for (const auto& row : level.cells) {
      for (int16_t cell : row) text += cell == 0 ? '.' : static_cast<char>('0' + cell);
      text += '\n';
    }
  }
  return text;
}
