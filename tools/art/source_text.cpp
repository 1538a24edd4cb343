/*
 * Turns a text source into numbered lines of words, then checks and converts single words for its
 * callers. ReadSource cuts off the comment before SplitWords runs, so a quote inside a comment
 * cannot open a text. Faults in a line go through Fail, which throws, so the code after a check
 * can rely on it.
 */
#include "tools/art/source_text.h"

#include <fstream>
#include <sstream>

void SourceFile::Fail(const SourceLine& line, const std::string& message) const {
  throw ArtError(path + ":" + std::to_string(line.number) + ": " + message);
}

// Quotes stay on the word, which lets ParseQuoted tell "12" from 12. A closing quote ends the word
// even without a blank: "ab"cd gives "ab" and cd.
static std::vector<std::string> SplitWords(const SourceFile& file, SourceLine& line) {
  std::vector<std::string> words;
  const std::string& s = line.text;
  size_t i = 0;
  while (i < s.size()) {
    // The file is read in binary, so a CRLF line still ends in '\r' here.
    if (s[i] == ' ' || s[i] == '\t' || s[i] == '\r') {
      ++i;
      continue;
    }
    size_t start = i;
    if (s[i] == '"') {
      size_t end = s.find('"', i + 1);
      if (end == std::string::npos) file.Fail(line, "a quoted text has no closing quote");
      i = end + 1;
    } else {
      while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\r') ++i;
    }
    words.push_back(s.substr(start, i - start));
  }
  return words;
}

SourceFile ReadSource(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ArtError(path + ": cannot be read");
  SourceFile file;
  // Set before the loop because SplitWords may already fail and needs the path.
  file.path = path;
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    // A "#" starts a comment, except inside a quoted text.
    bool quoted = false;
    size_t cut = raw.size();
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '"') quoted = !quoted;
      if (raw[i] == '#' && !quoted) {
        cut = i;
        break;
      }
    }
    SourceLine line;
    line.number = number;
    line.text = raw.substr(0, cut);
    line.words = SplitWords(file, line);
    if (!line.words.empty()) file.lines.push_back(std::move(line));
  }
  return file;
}

int ParseInt(const SourceFile& file, const SourceLine& line, const std::string& word, int lowest,
             int highest) {
  size_t used = 0;
  long value = 0;
  try {
    value = std::stol(word, &used, 10);
  } catch (const std::exception&) {
    // Also reached when the number overflows long; zero then differs from the word's size.
    used = 0;
  }
  // For 12x, stol stops after 2 of 3 characters, so the word is refused.
  if (used != word.size() || word.empty()) file.Fail(line, "\"" + word + "\" is not a whole number");
  if (value < lowest || value > highest) {
    file.Fail(line, word + " is out of range " + std::to_string(lowest) + " to " +
                        std::to_string(highest));
  }
  return static_cast<int>(value);
}

std::string ParseQuoted(const SourceFile& file, const SourceLine& line, const std::string& word) {
  // A lone quote is both front and back; without the size check, size() - 2 would wrap round.
  if (word.size() < 2 || word.front() != '"' || word.back() != '"') {
    file.Fail(line, word + " should be a text in double quotes");
  }
  return word.substr(1, word.size() - 2);
}

void ExpectWords(const SourceFile& file, const SourceLine& line, size_t count,
                 const char* usage) {
  if (line.words.size() != count) file.Fail(line, std::string("expected: ") + usage);
}
