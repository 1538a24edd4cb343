/*
 * Turns what a run left behind into values a test can compare: a key log into a count, a script
 * into key names, an image file into a yes or no. Nothing is kept between calls, and the PNG
 * checks look only at the two ends of the file, without decoding it.
 */
#include "tests/window/window_test_reading.h"

#include <sstream>

#include "machine/host_keyboard.h"
#include "tests/window/xvfb_session.h"

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

int CountKeystrokes(const std::string& log, const std::string& bytes) {
  int count = 0;
  for (const std::string& line : LinesOf(log)) {
    const size_t at = line.find(" key ");
    // The 5 is the length of " key ", so the whole rest of the line is compared: a line ending in
    // " key 00 4b" counts for "00 4b" but not for "00".
    if (at != std::string::npos && line.substr(at + 5) == bytes) ++count;
  }
  return count;
}

std::vector<std::string> DownKeyNames(const Script& script) {
  std::vector<std::string> names;
  for (const ScriptEvent& event : script.events) {
    if (event.kind != ScriptEvent::Kind::Down) continue;
    const KeyInfo* key = FindKeyById(event.key);
    names.push_back(key ? key->name : "?");
  }
  return names;
}

bool IsPng(const std::filesystem::path& path) {
  return ReadFile(path).substr(0, 8) == std::string("\x89PNG\r\n\x1a\n", 8);
}

bool IsWholePng(const std::filesystem::path& path) {
  const std::string bytes = ReadFile(path);
  // The length is passed because the text starts with zero bytes, where a plain C string would
  // end.
  static const std::string IEND("\0\0\0\0IEND\xae\x42\x60\x82", 12);
  // The 24 covers the signature (8), the first chunk's length and type (8), and the width and
  // height (8).
  return IsPng(path) && bytes.size() >= 24 + IEND.size() &&
         bytes.compare(bytes.size() - IEND.size(), IEND.size(), IEND) == 0;
}
