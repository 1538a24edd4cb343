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
// A word echoed in a refusal: enough to find it, never a flood on the terminal.
constexpr size_t MAX_ECHOED_CHARACTERS = 40;
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// A word from the script as a refusal shows it, in quotes: its first characters, then "...";
// control bytes as '?', so that a script cannot drive the terminal it is refused on.
std::string Quoted(std::string_view word) {
  std::string text = "'";
  size_t characters = 0;
  size_t trailing = 0;  // later bytes of the character so far: a UTF-8 character has 3 at most
  for (size_t i = 0; i < word.size(); ++i) {
    const auto byte = static_cast<unsigned char>(word[i]);
    const bool continues = (byte & 0xC0) == 0x80 && characters > 0 && trailing < 3;
    trailing = continues ? trailing + 1 : 0;
    if (!continues && characters++ == MAX_ECHOED_CHARACTERS) {
      text += "...";
      break;
    }
    text += byte < 0x20 || byte == 0x7F ? '?' : word[i];
  }
  return text + "'";
}

// What is wrong with a shot's name, or "": shots stay in the folder the game was started in.
std::string ShotNameFault(std::string_view name) {
  if (name.front() == '/') {
    return "the shot " + Quoted(name) +
           " is an absolute name; shots go to the folder the game was started in, so name "
           "a file there or in a folder below it";
  }
  size_t start = 0;
  while (true) {
    const size_t slash = name.find('/', start);
    const std::string_view part = name.substr(start, slash - start);
    if (part == "..") {
      return "the shot " + Quoted(name) +
             " climbs out with '..'; shots go to the folder the game was started in, so name "
             "a file there or in a folder below it";
    }
    if (slash == std::string_view::npos) {
      if (part.empty() || part == ".") {
        return "the shot " + Quoted(name) + " names a folder, not a file";
      }
      return {};
    }
    start = slash + 1;
  }
}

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
  std::string Line(std::string_view line, int64_t number) {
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
      return "bad start time " + Quoted(words[1]) +
             ": seconds since midnight from 0 to 86399.99, e.g. 43200.00";
    }
    startSeen_ = true;
    script_.startHundredths = hundredths;
    return {};
  }

  std::string Event(const std::vector<std::string_view>& words, int64_t number) {
    ScriptEvent event;
    event.line = number;
    if (!ParseMs(words[0], event.ms)) {
      return "bad time " + Quoted(words[0]) +
             ": a whole number of logical milliseconds, from 0 to " +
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
      if (key == nullptr) return "unknown key " + Quoted(words[2]);
      const bool down = event.kind == ScriptEvent::Kind::Down;
      bool& isDown = down_[key->id];
      if (down && isDown) return std::string(key->name) + " is already down";
      if (!down && !isDown) return std::string(key->name) + " is not down";
      isDown = down;
      event.key = key->id;
    } else if (verb == "shot") {
      event.kind = ScriptEvent::Kind::Shot;
      if (words.size() < 3) return "'shot' needs a file name";
      if (std::string fault = ShotNameFault(words[2]); !fault.empty()) return fault;
      event.shotPath = std::string(words[2]);
    } else if (verb == "quit") {
      event.kind = ScriptEvent::Kind::Quit;
      wanted = 2;
    } else {
      return "unknown verb " + Quoted(verb) + ": down, up, shot or quit";
    }
    if (words.size() > wanted) {
      return "extra words after '" + std::string(verb) + "': " + Quoted(words[wanted]);
    }
    if (script_.events.size() >= MAX_SCRIPT_EVENTS) {
      return "more than " + std::to_string(MAX_SCRIPT_EVENTS) +
             " events, more than any script needs";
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

// One line into the buffer, without its newline. A line past MAX_SCRIPT_LINE_LENGTH is left
// unread beyond it: a stranger's file may be one endless line.
enum class LineRead { Line, End, TooLong, Failed };

LineRead ReadLine(std::istream& in, std::string& buffer, std::string_view& line) {
  // getline stores at most size - 1 characters and a terminating NUL.
  in.getline(buffer.data(), static_cast<std::streamsize>(buffer.size()));
  const auto taken = static_cast<size_t>(in.gcount());
  if (in.bad()) return LineRead::Failed;
  if (in.fail()) {
    if (in.eof() && taken == 0) return LineRead::End;
    return LineRead::TooLong;
  }
  // Without eof the newline was taken too, and counted.
  line = std::string_view(buffer.data(), in.eof() ? taken : taken - 1);
  return LineRead::Line;
}

bool ParseScript(std::istream& in, Script& script, std::string& error) {
  Script parsed;
  Parser parser(parsed);
  std::string buffer(MAX_SCRIPT_LINE_LENGTH + 1, '\0');
  std::string_view line;
  int64_t number = 0;
  while (true) {
    const LineRead read = ReadLine(in, buffer, line);
    if (read == LineRead::End) break;
    ++number;
    if (read == LineRead::Failed) {
      error = "line " + std::to_string(number) + ": the script could not be read";
      return false;
    }
    if (read == LineRead::TooLong) {
      error = "line " + std::to_string(number) + ": longer than " +
              std::to_string(MAX_SCRIPT_LINE_LENGTH) +
              " characters, more than any script line needs";
      return false;
    }
    // A text editor may start a UTF-8 file with a byte order mark; it is not part of a word.
    if (number == 1 && line.starts_with(BYTE_ORDER_MARK)) line.remove_prefix(BYTE_ORDER_MARK.size());
    const std::string why = parser.Line(line, number);
    if (!why.empty()) {
      error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
    if (in.eof()) break;
  }
  script = std::move(parsed);
  return true;
}

bool ScriptRecorder::Open(const std::string& path, int64_t startHundredths, std::string& error) {
  Discard();
  open_ = false;
  failure_.clear();
  std::string why;
  if (!file_.Open(path, why)) {
    error = "cannot write the recording " + path + ": " + why;
    return false;
  }
  open_ = true;
  path_ = path;
  std::fprintf(file_.Stream(), "# start %" PRId64 ".%02" PRId64 "\n", startHundredths / 100,
               startHundredths % 100);
  if (Wrote()) return true;
  error = failure_;
  return false;
}

// Each event goes out at once, so that a full disk ends the run when it comes.
bool ScriptRecorder::Wrote() {
  std::string why;
  if (file_.Flush(why)) return true;
  failure_ = "cannot write the recording " + path_ + ": " + why;
  Discard();
  open_ = false;
  return false;
}

bool ScriptRecorder::KeyEvent(int64_t ms, KeyId key, bool down) {
  if (!open_) return failure_.empty();
  const KeyInfo* info = FindKeyById(key);
  if (info == nullptr) return true;
  std::fprintf(file_.Stream(), "%" PRId64 " %s %s\n", ms, down ? "down" : "up", info->name);
  return Wrote();
}

bool ScriptRecorder::End(int64_t ms) {
  if (!open_) return failure_.empty();
  std::fprintf(file_.Stream(), "%" PRId64 " quit\n", ms);
  return Wrote();
}

bool ScriptRecorder::Close() {
  if (!open_) return failure_.empty();
  open_ = false;
  std::string why;
  if (file_.Commit(why)) return true;
  failure_ = "cannot write the recording " + path_ + ": " + why;
  return false;
}
