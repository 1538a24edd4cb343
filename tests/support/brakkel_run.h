// Running the brakkel executable in a scratch folder that holds a copy of the game's files.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"
#include "tests/support/tied_child.h"

// A headless run takes well under a second, a second or two under the sanitizers on two busy
// cores; one still going after this is hung. The tests' ctest TIMEOUT leaves room for two.
constexpr std::chrono::seconds RUN_DEADLINE{10};

class BrakkelRunFolder {
 public:
  // A fresh folder with data/ holding a copy of the built game files.
  BrakkelRunFolder();
  // Ends a run nobody waited for (a test that failed on the way), then removes the folder.
  ~BrakkelRunFolder();
  BrakkelRunFolder(const BrakkelRunFolder&) = delete;
  BrakkelRunFolder& operator=(const BrakkelRunFolder&) = delete;

  // Runs brakkel in the folder with the arguments, split at spaces (none of them holds one),
  // and waits for it as Wait does; its exit code.
  int Run(const std::string& arguments, std::chrono::milliseconds deadline = RUN_DEADLINE);

  // Starts brakkel in the folder, without a shell, its standard output and standard error
  // going to out.txt and err.txt there, as a tied child (it is killed when the test process
  // dies). The environment's changes, if any, are made for it. One run at a time; -1 and a
  // test failure when it cannot be started.
  pid_t Start(const std::vector<std::string>& arguments,
              const std::map<std::string, std::string>& set = {},
              const std::vector<std::string>& unset = {});
  // Waits for the started run to end; its exit code, or -1 when it did not exit by itself.
  // One still going at the deadline is sent SIGTERM and, after a short grace, SIGKILL (a
  // game hung in a loop never looks at the signal), and the test fails with what it printed.
  // Reads out.txt and err.txt into out() and err().
  int Wait(std::chrono::milliseconds deadline = RUN_DEADLINE);

  void Write(const std::string& name, const std::string& text) const;
  std::string Read(const std::filesystem::path& name) const;
  bool Exists(const std::filesystem::path& name) const;

  const std::filesystem::path& folder() const { return scratch_.path(); }
  const std::filesystem::path& data() const { return data_; }
  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }

 private:
  ScratchFolder scratch_{"run"};
  std::filesystem::path data_;
  std::unique_ptr<TiedChild> running_;  // goes before the folder it runs in
  std::string out_;
  std::string err_;
};

// The line the game prints on its way out by Quit.
constexpr const char* CREDIT_LINE = "Thanks for playing Brakkel v1.2, By Tolvane.";

// The names of the game's files.
const std::vector<std::string>& GameFileNames();

// One line of a frame trace, as its key=value fields.
using TraceFrame = std::map<std::string, std::string>;
std::vector<TraceFrame> ParseTrace(const std::string& text);
// What is wrong with a trace, or "" when every line is whole: frames 1, 2, 3, ... each with
// all its fields (the last, "gam", included) and the last line ended.
std::string TraceFault(const std::string& text);
