// Reading the art sources: lines split into words, "#" comments, quoted texts, and the
// errors that name the file and line.
#pragma once
#include <stdexcept>
#include <string>
#include <vector>

// A fault in an art source or in writing a built file; the message says where.
struct ArtError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct SourceLine {
  int number = 0;                  // 1-based line number in the file
  std::string text;                // the line without its comment
  std::vector<std::string> words;  // blank-separated words; a "quoted text" is one word
};

struct SourceFile {
  std::string path;
  std::vector<SourceLine> lines;  // only the lines that hold a word

  // "path:line: message"
  [[noreturn]] void Fail(const SourceLine& line, const std::string& message) const;
};

SourceFile ReadSource(const std::string& path);

// Whole numbers of a word, with the word and the range in the error.
int ParseInt(const SourceFile& file, const SourceLine& line, const std::string& word, int lowest,
             int highest);
// A word that was written in quotes, without them; other words are refused.
std::string ParseQuoted(const SourceFile& file, const SourceLine& line, const std::string& word);
void ExpectWords(const SourceFile& file, const SourceLine& line, size_t count,
                 const char* usage);
