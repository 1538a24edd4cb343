// A script played into the machine: its key events handed over at the keyboard polls they
// are due, its shots written at retraces, the run ended at its quit. The headless host plays
// scripts with it in virtual time and the window in real time, so that both give one run.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/common/script.h"
#include "machine/picture.h"

// Whether every shot of the script stays in the launch folder once links are followed (see
// StaysInLaunchDirectory); else false, with "line N: ..." for the first that leads out. The
// hosts call it as soon as the script is read, before anything runs.
bool CheckShotFolders(const Script& script, std::string& error);

class ScriptPlayer {
 public:
  // The script must outlive the player.
  explicit ScriptPlayer(const Script& script);

  // At a keyboard poll: at or after the quit, ends the run (ProgramExit 0) once the shots
  // named before it are written; else hands the key events due by ms to the machine.
  void KeyboardPoll(int64_t ms);
  // At a retrace: writes the shots due by ms, then ends the run at or after the quit.
  void Retrace(int64_t ms);
  // Writes the shots due by ms, each of the picture displayed now, relative to the launch
  // folder. One that cannot be written, or whose folder has come to lead out of the launch
  // folder since the script was read, is said on standard error with its script line, and
  // ends the run with exit code 1.
  void TakeShotsDueBy(int64_t ms);

  // Every key event handed over and every shot written: from here the player's keys count.
  bool Spent() const { return keyCursor_ >= events_.size() && shotCursor_ >= events_.size(); }
  // The time of the last event, 0 for a script without one.
  int64_t LastEventMs() const { return events_.empty() ? 0 : events_.back().ms; }

 private:
  void EndAtQuit(int64_t ms);
  void SkipToNextShot();

  const std::vector<ScriptEvent>& events_;
  size_t keyCursor_ = 0;   // the next event whose time has not come at a poll
  size_t shotCursor_ = 0;  // the next shot to write, or the end
  int64_t quitMs_;
  Picture picture_;
};
