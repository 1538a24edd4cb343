// Scripts: key events, screenshots and the end of a headless run, one event a line; the
// same format is what --record writes.
#pragma once
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "machine/host_keyboard.h"

struct ScriptEvent {
  enum class Kind { Down, Up, Shot, Quit };
  int64_t ms = 0;  // logical milliseconds
  Kind kind = Kind::Down;
  KeyId key = 0;         // Down, Up
  std::string shotPath;  // Shot
  int line = 0;          // line number in the script, from 1
};

struct Script {
  int64_t startHundredths = 4320000;  // "# start 43200.00": noon unless the script says
  std::vector<ScriptEvent> events;    // in file order; times never decrease
};

// Reads a whole script. A bad line is refused: false, with "line N: what is wrong" in error.
bool ParseScript(std::istream& in, Script& script, std::string& error);

// Writes the events the game took, as a script a headless run can replay.
class ScriptRecorder {
 public:
  bool Open(const std::string& path, int64_t startHundredths, std::string& error);
  void KeyEvent(int64_t ms, KeyId key, bool down);
  // Writes "ms quit", where the recorded run ended, so that a replay ends there too.
  void End(int64_t ms);
  void Close();
  ~ScriptRecorder() { Close(); }

 private:
  void* file_ = nullptr;
};
