// Scripts: key events, screenshots and the end of a headless run, one event a line; the
// same format is what --record writes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "hosts/common/whole_file.h"
#include "machine/host_keyboard.h"

struct ScriptEvent {
  enum class Kind { Down, Up, Shot, Quit };
  int64_t ms = 0;  // logical milliseconds
  Kind kind = Kind::Down;
  KeyId key = 0;         // Down, Up
  std::string shotPath;  // Shot: a relative name that never climbs out with ".."
  int64_t line = 0;      // line number in the script, from 1
};

struct Script {
  int64_t startHundredths = 4320000;  // "# start 43200.00": noon unless the script says
  std::vector<ScriptEvent> events;    // in file order; times never decrease
};

// A script is a short text: a longer line, or more events, is not one.
constexpr size_t MAX_SCRIPT_LINE_LENGTH = 4096;
constexpr size_t MAX_SCRIPT_EVENTS = 1000000;  // over a day of play at ten key events a second

// Reads a whole script. A bad line is refused: false, with "line N: what is wrong" in error.
// A line past MAX_SCRIPT_LINE_LENGTH is refused without reading the rest of it; a UTF-8 byte
// order mark before the first line is skipped. A shot's name must be relative and never
// climb with ".."; whether its folder leads out through a link is for the host to check.
bool ParseScript(std::istream& in, Script& script, std::string& error);

// Writes the events the game took, as a script a headless run can replay. The recording is
// whole or absent: it is written beside the file under a hidden temporary name and put in
// place by Close, so a run that cannot write it leaves the file as it was.
class ScriptRecorder {
 public:
  bool Open(const std::string& path, int64_t startHundredths, std::string& error);
  // Each is false once a write has failed (Failure says which file and why); the rest is
  // then not written.
  bool KeyEvent(int64_t ms, KeyId key, bool down);
  // Writes "ms quit", where the recorded run ended, so that a replay ends there too.
  bool End(int64_t ms);
  // Puts the recording in place; false when it cannot be (the file as it was, no temporary
  // left). Nothing to put in place is true.
  bool Close();
  // Leaves the file as it was.
  void Discard() { file_.Discard(); }
  const std::string& Failure() const { return failure_; }
  ~ScriptRecorder() { Discard(); }

 private:
  bool Wrote();

  WholeFile file_;
  bool open_ = false;
  std::string path_;
  std::string failure_;  // "cannot write the recording PATH: reason"
};
