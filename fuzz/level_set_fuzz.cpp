// The level set parser on any bytes: it either refuses with a line of the text (line 0 only
// for a file too large) and a one-line message, leaving the set it was given alone, or gives
// 1 to 99 levels of 17 x 14 cells 0 to 4 with at least one block and a short printable name,
// which the writer turns into a text that reads back as the same set and writes the same text.
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "levels/level_set.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "level_set_fuzz: %s\n", what.c_str());
  std::abort();
}

constexpr size_t MAX_MESSAGE_LENGTH = 200;

int64_t CountLines(const std::string& text) {
  int64_t lines = 0;
  for (char c : text) lines += c == '\n';
  return lines + (text.empty() || text.back() == '\n' ? 0 : 1);
}

void CheckSet(const LevelSet& set) {
  if (set.levels.empty() || set.levels.size() > MAX_LEVELS_IN_SET) Fail("a level count out of range");
  for (const LevelLayout& level : set.levels) {
    if (level.name.size() > MAX_LEVEL_NAME_LENGTH) Fail("a name too long: " + level.name);
    for (char c : level.name) {
      if (c < 0x20 || c > 0x7E) Fail("a name with a byte outside printable ASCII");
    }
    if (!level.name.empty() && (level.name.front() == ' ' || level.name.back() == ' ')) {
      Fail("a name with blanks round it: '" + level.name + "'");
    }
    int blocks = 0;
    for (const auto& row : level.cells) {
      for (int16_t cell : row) {
        if (cell < 0 || cell > 4) Fail("a cell out of range");
        blocks += cell != 0;
      }
    }
    if (blocks == 0) Fail("a level with no block");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  LevelSet set;
  set.levels.resize(1);
  set.levels[0].name = "untouched";
  const LevelSet before = set;
  LevelSetProblem problem;
  if (!ParseLevelSet(text, set, problem)) {
    if (problem.line == 0 ? size <= MAX_LEVEL_SET_BYTES
                          : problem.line < 1 || problem.line > std::max<int64_t>(1, CountLines(text))) {
      Fail("a refusal at line " + std::to_string(problem.line) + " of " +
           std::to_string(CountLines(text)) + ": " + problem.message);
    }
    if (problem.message.empty() || problem.message.size() > MAX_MESSAGE_LENGTH ||
        problem.message.find('\n') != std::string::npos) {
      Fail("a refusal message that is not one short line: " +
           problem.message.substr(0, MAX_MESSAGE_LENGTH));
    }
    if (!(set == before)) Fail("a refused text changed the set");
    return 0;
  }
  if (!StartsAsLevelSet(text)) Fail("a set taken whose first line is not a set's");
  if (size > MAX_LEVEL_SET_BYTES) Fail("a set larger than the limit taken");
  CheckSet(set);
  const std::string written = LevelSetText(set);
  LevelSet again;
  LevelSetProblem againProblem;
  if (!ParseLevelSet(written, again, againProblem)) {
    Fail("the written set does not read back: line " + std::to_string(againProblem.line) + ": " +
         againProblem.message);
  }
  if (!(again == set)) Fail("the written set reads back as another");
  if (LevelSetText(again) != written) Fail("the set written twice gives two texts");
  return 0;
}
