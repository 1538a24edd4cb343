// Running the brakkel executable in a scratch folder that holds a copy of the game's files.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"

class BrakkelRunFolder {
 public:
  // A fresh folder with data/ holding a copy of the built game files.
  BrakkelRunFolder();
  BrakkelRunFolder(const BrakkelRunFolder&) = delete;
  BrakkelRunFolder& operator=(const BrakkelRunFolder&) = delete;

  // Runs brakkel with the arguments in the folder; its exit code (-1 when it did not exit).
  // Standard output and standard error are kept in out() and err().
  int Run(const std::string& arguments);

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
