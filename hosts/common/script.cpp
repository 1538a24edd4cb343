// Scripts: the parser with its refusals, and the recorder that writes the same format.
#include "hosts/common/script.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "machine/logical_clock.h"
#include "machine/time_of_day.h"

namespace {

constexpr size_t MAX_TIME_DIGITS = 15;  // some 30000 years of milliseconds
// The logical clock counts picoseconds in 64 bits, some 106 days; a script stays within 100.
constexpr int64_t MAX_SCRIPT_MS = LONGEST_RUN_MS;
constexpr int64_t HUNDREDTHS_PER_DAY = int64_t{SECONDS_PER_DAY} * 100;

std::vector<std::string_view> SplitWords(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    const size_t start = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool ParseMs(std::string_view text, int64_t& ms) {
  if (!AllDigits(text) || text.size() > MAX_TIME_DIGITS) return false;
  ms = 0;
  for (char c : text) ms = ms * 10 + (c - '0');
  return ms <= MAX_SCRIPT_MS;
}

// "43200", "43200.5" or "43200.25": seconds since midnight to the hundredth.
bool ParseStartTime(std::string_view text, int64_t& hundredths) {
  const size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  std::string_view fraction = dot == std::string_view::npos ? "" : text.substr(dot + 1);
  if (!AllDigits(whole) || whole.size() > 5) return false;
  if (dot != std::string_view::npos && (!AllDigits(fraction) || fraction.size() > 2)) return false;
  int64_t value = 0;
  for (char c : whole) value = value * 10 + (c - '0');
  int64_t hundredthsPart = 0;
  for (size_t i = 0; i < 2; ++i) {
    hundredthsPart = hundredthsPart * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
  }
  hundredths = value * 100 + hundredthsPart;
  return hundredths < HUNDREDTHS_PER_DAY;
}

class Parser {
 public:
  explicit Parser(Script& script) : script_(script) {}

  // Empty on success, else what is wrong with the line.
  std::string Line(std::string_view line, int number) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string_view> words = SplitWords(line);
    if (words.empty()) return {};
    if (words[0][0] == '#') return Comment(words);
    // A word starting with '#' begins a comment at the end of the line.
    for (size_t i = 1; i < words.size(); ++i) {
      if (words[i][0] == '#') {
        words.resize(i);
        break;
      }
    }
    return Event(words, number);
  }

 private:
  std::string Comment(std::vector<std::string_view> words) {
    // "# start 43200.00", also written "#start 43200.00".
    if (words[0] == "#") {
      words.erase(words.begin());
    } else {
      words[0].remove_prefix(1);
    }
    if (words.empty() || words[0] != "start") return {};
    if (startSeen_) return "the start time is given twice";
    if (words.size() != 2) {
      return "'# start' needs one time of day in seconds since midnight, e.g. 43200.00";
    }
    int64_t hundredths = 0;
    if (!ParseStartTime(words[1], hundredths)) {
      return "bad start time '" + std::string(words[1]) +
             "': seconds since midnight from 0 to 86399.99, e.g. 43200.00";
    }
    startSeen_ = true;
    script_.startHundredths = hundredths;
    return {};
  }

  std::string Event(const std::vector<std::string_view>& words, int number) {
    ScriptEvent event;
    event.line = number;
    if (!ParseMs(words[0], event.ms)) {
      return "bad time '" + std::string(words[0]) +
             "': a whole number of logical milliseconds, from 0 to " +
             std::to_string(MAX_SCRIPT_MS) + " (100 days)";
    }
    if (event.ms < lastMs_) {
      return "time " + std::to_string(event.ms) + " is earlier than " +
             std::to_string(lastMs_) + " on the line before";
    }
    if (words.size() < 2) return "a verb is missing after the time: down, up, shot or quit";
    const std::string_view verb = words[1];
    size_t wanted = 3;
    if (verb == "down" || verb == "up") {
      event.kind = verb == "down" ? ScriptEvent::Kind::Down : ScriptEvent::Kind::Up;
      if (words.size() < 3) return "'" + std::string(verb) + "' needs a key name";
      const KeyInfo* key = FindKeyByName(words[2]);
      if (key == nullptr) return "unknown key '" + std::string(words[2]) + "'";
      const bool down = event.kind == ScriptEvent::Kind::Down;
      bool& isDown = down_[key->id];
      if (down && isDown) return std::string(key->name) + " is already down";
      if (!down && !isDown) return std::string(key->name) + " is not down";
      isDown = down;
      event.key = key->id;
    } else if (verb == "shot") {
      event.kind = ScriptEvent::Kind::Shot;
      if (words.size() < 3) return "'shot' needs a file name";
      event.shotPath = std::string(words[2]);
    } else if (verb == "quit") {
      event.kind = ScriptEvent::Kind::Quit;
      wanted = 2;
    } else {
      return "unknown verb '" + std::string(verb) + "': down, up, shot or quit";
    }
    if (words.size() > wanted) {
      return "extra words after '" + std::string(verb) + "': '" + std::string(words[wanted]) +
             "'";
    }
    lastMs_ = event.ms;
    script_.events.push_back(std::move(event));
    return {};
  }

  Script& script_;
  bool startSeen_ = false;
  int64_t lastMs_ = 0;
  std::array<bool, 2 * KEY_EXTENDED> down_{};
};

}  // namespace

bool ParseScript(std::istream& in, Script& script, std::string& error) {
  Script parsed;
  Parser parser(parsed);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const std::string why = parser.Line(line, number);
    if (!why.empty()) {
      error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
  }
  if (in.bad()) {
    error = "line " + std::to_string(number + 1) + ": the script could not be read";
    return false;
  }
  script = std::move(parsed);
  return true;
}

bool ScriptRecorder::Open(const std::string& path, int64_t startHundredths, std::string& error) {
  Close();
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) {
    error = "cannot write the recording " + path + ": " + std::strerror(errno);
    return false;
  }
  file_ = file;
  std::fprintf(file, "# start %" PRId64 ".%02" PRId64 "\n", startHundredths / 100,
               startHundredths % 100);
  std::fflush(file);
  return true;
}

void ScriptRecorder::KeyEvent(int64_t ms, KeyId key, bool down) {
  if (file_ == nullptr) return;
  const KeyInfo* info = FindKeyById(key);
  if (info == nullptr) return;
  auto* file = static_cast<std::FILE*>(file_);
  std::fprintf(file, "%" PRId64 " %s %s\n", ms, down ? "down" : "up", info->name);
  std::fflush(file);
}

void ScriptRecorder::End(int64_t ms) {
  if (file_ == nullptr) return;
  auto* file = static_cast<std::FILE*>(file_);
  std::fprintf(file, "%" PRId64 " quit\n", ms);
  std::fflush(file);
}

void ScriptRecorder::Close() {
  if (file_ == nullptr) return;
  std::fclose(static_cast<std::FILE*>(file_));
  file_ = nullptr;
}
