/*
 * Builds the level set texts the tests feed to the core, and parses or writes them. Level fills in
 * the rows a test leaves out, so each set spells out only the rows that hold blocks.
 */
#include "tests/libretro/test_sets.h"

#include <fstream>
#include <initializer_list>
#include <stdexcept>
#include <utility>

namespace {

// A level's lines: its name, then its 17 rows, empty but those given (row number from 1).
std::string Level(const char* name, std::initializer_list<std::pair<int, const char*>> rows,
                  const char* lineEnd) {
  std::string text = std::string("Level: ") + name + lineEnd;
  for (int row = 1; row <= FIELD_ROWS; ++row) {
    std::string cells(FIELD_COLUMNS, '.');
    for (const auto& [number, given] : rows) {
      // The given text replaces the whole row, unpadded and uncut, so trailing blanks reach the
      // parser.
      if (number == row) cells = given;
    }
    text += cells + lineEnd;
  }
  return text;
}

}  // namespace

std::string TwoLevelsText() {
  // The blanks after a row and around "Lone Block" are deliberate input for the parser.
  return "Brakkel level set\r\n"
         "# Two small levels for the core's tests.\r\n"
         "\r\n" +
         Level("Two Rows", {{3, "11112222333344  "}, {4, "44333322221111"}}, "\r\n") + "\r\n" +
         Level("  Lone Block ", {{9, ".......1......"}}, "\r\n");
}

std::string CornerText() {
  return "Brakkel level set\n" +
         Level("Corner", {{1, "1............2"}, {17, "3............4"}}, "\n");
}

LevelSet SetOf(const std::string& text) {
  LevelSet set;
  LevelSetProblem problem;
  if (!ParseLevelSet(text, set, problem)) {
    throw std::invalid_argument("not a set: line " + std::to_string(problem.line) + ": " +
                                problem.message);
  }
  return set;
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  // Flushing here brings a failed open or write to light before the destructor, which would
  // swallow it.
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}
