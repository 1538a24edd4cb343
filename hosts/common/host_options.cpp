// The command line of brakkel: the options table, --help and --version.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hosts/common/host_options.h"

namespace {

constexpr const char* VERSION_TEXT = "brakkel 1.2";
constexpr int USAGE_EXIT_CODE = 2;
constexpr int MAX_SCALE = 16;
// The most levels a set can have.
constexpr int MAX_LEVEL = 99;

// Kept by hand, apart from the Options table: a new row there shows up in --help only once a line
// is added here. The scale's default of 3 is likewise repeated from HostOptions.
constexpr const char* HELP_TEXT =
    "Usage: brakkel [options]\n"
    "\n"
    "Without options the game runs in a window. It reads its files from the current folder\n"
    "when that holds any of them, and else the ones installed with it.\n"
    "\n"
    "Options:\n"
    "  --data DIR       change to DIR before the game starts (its files are read there)\n"
    "  --scale N        window size: N times 320 x 240 (default 3; at most what fits)\n"
    "  --fullscreen     start in full screen (Alt+Enter toggles)\n"
    "  --headless       no window, virtual time; needs --script\n"
    "  --script FILE    key events and screenshots to play; in a window in real time, and\n"
    "                   the keyboard takes over after the last one\n"
    "  --record FILE    write every key event the game took, as a script\n"
    "  --trace FILE     write one line of the game's state per frame\n"
    "  --levels FILE    play the level set in FILE (a .brakkel text file) in place of the\n"
    "                   five built-in levels\n"
    "  --level N        start at level N of the set (or of the built-in levels), straight\n"
    "                   to its start message, without the title menu\n"
    "  --help           show this text\n"
    "  --version        show the version\n"
    "\n"
    "Keys:\n"
    "  Left, Right      turn the pad ring anticlockwise, clockwise\n"
    "  Esc              the title menu\n"
    "  F11, F12         darker, brighter\n"
    "  Up, Down         move through a menu; Enter or Space chooses\n"
    "  any key          ends a message or a text screen\n"
    "  Alt+Enter        full screen on and off\n"
    "  PrintScreen      write a screenshot into the current folder\n"
    "\n"
    "A game controller in the window:\n"
    "  d-pad            the arrows\n"
    "  A, B             Enter, Space\n"
    "  Start            Esc\n"
    "  L, R shoulders   F11, F12\n";

// Decides how ParseHostOptions treats the next argument: None leaves it alone, Text stores it as
// written, Count puts it through ParseCount first.
enum class Value { None, Text, Count };

// One row of the table. The member pointer that matches `value` must be set, because the parser
// follows it without a null check; the others stay null.
struct OptionSpec {
  const char* name;
  Value value;
  const char* valueName;
  std::string HostOptions::*text;  // where a Text value goes
  bool HostOptions::*flag;         // what an option without a value sets
  int HostOptions::*count = nullptr;  // where a Count value goes, from 1 to `most`
  int most = 0;
  const char* countIs = "";  // what a Count value is, for its refusal
};

// --help and --version have no flag to set, as the parser answers them by name before it reaches
// the flag step. Any other row of kind None needs a flag.
constexpr OptionSpec Options[] = {
    {"--data", Value::Text, "DIR", &HostOptions::dataDir, nullptr},
    {"--scale", Value::Count, "N", nullptr, nullptr, &HostOptions::scale, MAX_SCALE,
     "a whole number"},
    {"--fullscreen", Value::None, "", nullptr, &HostOptions::fullscreen},
    {"--headless", Value::None, "", nullptr, &HostOptions::headless},
    {"--script", Value::Text, "FILE", &HostOptions::scriptPath, nullptr},
    {"--record", Value::Text, "FILE", &HostOptions::recordPath, nullptr},
    {"--trace", Value::Text, "FILE", &HostOptions::tracePath, nullptr},
    {"--levels", Value::Text, "FILE", &HostOptions::levelsPath, nullptr},
    {"--level", Value::Count, "N", nullptr, nullptr, &HostOptions::startLevel, MAX_LEVEL,
     "a level number"},
    {"--help", Value::None, "", nullptr, nullptr},
    {"--version", Value::None, "", nullptr, nullptr},
};

// Matches the whole name exactly, so "--scale=2" and "--lev" are both unknown. Null means no such
// option, which the parser also uses to tell a value from an option.
const OptionSpec* FindOption(const char* name) {
  for (const OptionSpec& option : Options) {
    if (std::strcmp(option.name, name) == 0) return &option;
  }
  return nullptr;
}

// Only reports and sets the two results; the caller must still return to stop the parsing.
void Refuse(bool& exitNow, int& exitCode, const std::string& why) {
  std::fprintf(stderr, "brakkel: %s (try --help)\n", why.c_str());
  exitNow = true;
  exitCode = USAGE_EXIT_CODE;
}

// A whole number from 1 to most, written without sign, blanks or leading zeros.
bool ParseCount(const char* text, int most, int& count) {
  // strtol would skip leading blanks and take a sign, so the first character must be a digit from
  // 1 to 9. This also refuses "", "0" and "03".
  if (*text < '1' || *text > '9') return false;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // "12x" stops at the x and is refused. A number too big for a long comes back as LONG_MAX, which
  // is above `most`, so it is refused too.
  if (*end != '\0' || value > most) return false;
  count = static_cast<int>(value);
  return true;
}

}  // namespace

// Arguments are taken left to right and the first one that ends the run wins: "--help --bogus"
// prints the help with code 0, "--bogus --help" is refused with code 2. A repeated option with a
// value keeps its last one.
HostOptions ParseHostOptions(int argc, char** argv, bool& exitNow, int& exitCode) {
  HostOptions options;
  exitNow = false;
  exitCode = 0;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    const OptionSpec* option = FindOption(argument);
    if (option == nullptr) {
      Refuse(exitNow, exitCode, std::string("unknown option '") + argument + "'");
      return options;
    }
    if (std::strcmp(argument, "--help") == 0) {
      std::fputs(HELP_TEXT, stdout);
      exitNow = true;
      return options;
    }
    if (std::strcmp(argument, "--version") == 0) {
      std::printf("%s\n", VERSION_TEXT);
      exitNow = true;
      return options;
    }
    if (option->value == Value::None) {
      options.*(option->flag) = true;
      continue;
    }
    // An option's name is not taken as a value, so "--script --headless" is refused instead of
    // looking for a file called --headless. An empty value is refused because an empty string in
    // HostOptions means the option was not given.
    if (i + 1 >= argc || argv[i + 1][0] == '\0' || FindOption(argv[i + 1]) != nullptr) {
      Refuse(exitNow, exitCode,
             std::string("option ") + argument + " needs a value: " + argument + " " +
                 option->valueName);
      return options;
    }
    // Steps past the value, so that the loop does not read it as an option next.
    const char* value = argv[++i];
    if (option->value == Value::Count) {
      if (!ParseCount(value, option->most, options.*(option->count))) {
        Refuse(exitNow, exitCode,
               std::string("option ") + argument + " needs " + option->countIs + " from 1 to " +
                   std::to_string(option->most) + ", not '" + value + "'");
        return options;
      }
      continue;
    }
    options.*(option->text) = value;
  }
  // Checked after the loop, so --script may come before or after --headless.
  if (options.headless && options.scriptPath.empty()) {
    Refuse(exitNow, exitCode, "option --headless needs --script FILE");
  }
  return options;
}
