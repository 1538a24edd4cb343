/*
 * Copies the game's files into a scratch folder, runs the executable there one child at a time,
 * and parses the frame trace a run writes. Run goes through Start and Wait: Start parks the child
 * in running_, and Wait takes it out again, which frees the folder for another run. The child
 * prints into files, and Wait loads them into out_ and err_ only once the process is gone, so both
 * describe the last run waited for.
 */
#include "tests/support/brakkel_run.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include "assets/game_files.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// How long a run ended at its deadline has to go by SIGTERM before SIGKILL.
constexpr auto TERM_GRACE = 2s;
// How much of what a hung run printed a failure shows.
constexpr size_t SHOWN_OUTPUT = 4000;

// The end is kept rather than the start because it lies closest to where the run hung. A text of
// 4001 bytes loses its first byte and gains the mark in front.
std::string Tail(const std::string& text) {
  if (text.size() <= SHOWN_OUTPUT) return text;
  return "(...)" + text.substr(text.size() - SHOWN_OUTPUT);
}

}  // namespace

const std::vector<std::string>& GameFileNames() {
  static const std::vector<std::string> names(GAME_FILE_NAMES.begin(), GAME_FILE_NAMES.end());
  return names;
}

// data_ is built from scratch_, so scratch_ has to stay declared before it in the class. A game
// file that cannot be copied throws out of the constructor.
BrakkelRunFolder::BrakkelRunFolder() : data_(scratch_ / "data") {
  fs::create_directory(data_);
  for (const std::string& name : GameFileNames()) {
    fs::copy_file(fs::path(BRAKKEL_GAME_DIR) / name, data_ / name);
  }
}

BrakkelRunFolder::~BrakkelRunFolder() {
  // No grace: the test has failed already and should not wait on it.
  if (running_ != nullptr) running_->End(0s);
}

int BrakkelRunFolder::Run(const std::string& arguments, std::chrono::milliseconds deadline) {
  std::vector<std::string> split;
  std::istringstream words(arguments);
  for (std::string word; words >> word;) split.push_back(word);
  // Start has already reported the failure. Going on to Wait could wait for an earlier run that
  // still holds running_.
  if (Start(split) < 0) return -1;
  return Wait(deadline);
}

pid_t BrakkelRunFolder::Start(const std::vector<std::string>& arguments,
                              const std::map<std::string, std::string>& set,
                              const std::vector<std::string>& unset) {
  // A child that has already exited still counts as running here until Wait has taken it.
  if (running_ != nullptr) {
    ADD_FAILURE() << running_->Outcome() << " in " << folder();
    return -1;
  }
  std::vector<std::string> args{BRAKKEL_EXECUTABLE};
  args.insert(args.end(), arguments.begin(), arguments.end());
  auto child = std::make_unique<TiedChild>(ChildStart{.args = args,
                                                      .set = set,
                                                      .unset = unset,
                                                      .folder = folder(),
                                                      .out = folder() / "out.txt",
                                                      .err = folder() / "err.txt"});
  // running_ is set only after a successful start, so a failed one leaves the folder ready for
  // another try.
  if (!child->Started()) {
    ADD_FAILURE() << child->Outcome();
    return -1;
  }
  running_ = std::move(child);
  return running_->Pid();
}

int BrakkelRunFolder::Wait(std::chrono::milliseconds deadline) {
  if (running_ == nullptr) {
    ADD_FAILURE() << "no brakkel run to wait for in " << folder();
    return -1;
  }
  // Moving the child out empties running_ on every path below, including the failing ones, and the
  // local owner destroys it on return.
  const std::unique_ptr<TiedChild> run = std::move(running_);
  const int code = run->Wait(deadline);
  const bool ended = !run->Running();
  // SIGTERM first: the headless game takes it as Quit and says what it was doing.
  const std::string endedBy = ended ? "" : run->End(TERM_GRACE);
  // Read after End, so that what the game prints in answer to SIGTERM is included.
  out_ = Read("out.txt");
  err_ = Read("err.txt");
  if (!ended) {
    std::string command = run->Command();
    command.replace(0, std::string(BRAKKEL_EXECUTABLE).size(), "brakkel");
    ADD_FAILURE() << command << " did not end within " << deadline.count()
                  << " ms and was ended by " << endedBy << ". It printed on standard output:\n"
                  << Tail(out_) << "\nand on standard error:\n"
                  << Tail(err_);
    // The code is dropped even if the game exited with 0 on SIGTERM: a run that had to be ended
    // never passes for one that finished.
    return -1;
  }
  return code;
}

void BrakkelRunFolder::Write(const std::string& name, const std::string& text) const {
  std::ofstream(folder() / name, std::ios::binary) << text;
}

std::string BrakkelRunFolder::Read(const fs::path& name) const {
  std::ifstream in(folder() / name, std::ios::binary);
  // A file that cannot be opened reads as an empty string, just like an empty file.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool BrakkelRunFolder::Exists(const fs::path& name) const { return fs::exists(folder() / name); }

// "f=1 t=55" becomes {f: 1, t: 55}. The split is at the first '=', so a value may hold another;
// words without one are dropped, a repeated key keeps its last value, and a blank line still gives
// an empty frame.
std::vector<TraceFrame> ParseTrace(const std::string& text) {
  std::vector<TraceFrame> frames;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    TraceFrame frame;
    std::istringstream fields(line);
    std::string field;
    while (fields >> field) {
      const size_t equals = field.find('=');
      if (equals != std::string::npos) frame[field.substr(0, equals)] = field.substr(equals + 1);
    }
    frames.push_back(std::move(frame));
  }
  return frames;
}

std::string TraceFault(const std::string& text) {
  const std::vector<TraceFrame> frames = ParseTrace(text);
  for (size_t i = 0; i < frames.size(); ++i) {
    const auto number = frames[i].find("f");
    if (number == frames[i].end() || number->second != std::to_string(i + 1)) {
      return "line " + std::to_string(i + 1) + " is not frame " + std::to_string(i + 1);
    }
    if (frames[i].count("gam") != 1) return "frame " + std::to_string(i + 1) + " is cut short";
  }
  // A cut inside the value of the last field leaves its key in place, so only the missing newline
  // shows it. An empty trace has no fault.
  if (!text.empty() && text.back() != '\n') return "the last line is not ended";
  return "";
}
