#include "tests/support/brakkel_run.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

const std::vector<std::string>& GameFileNames() {
  static const std::vector<std::string> names = {
      "ball.raw",    "pad.raw",     "block1.raw",  "block2.raw",   "block3.raw",
      "block4.raw",  "block1l.raw", "block2l.raw", "block3l.raw",  "block4l.raw",
      "fundo.raw",   "introbk.raw", "pal.pal",     "intro.pal",    "vezizeze.fnt"};
  return names;
}

BrakkelRunFolder::BrakkelRunFolder() : data_(scratch_ / "data") {
  fs::create_directory(data_);
  for (const std::string& name : GameFileNames()) {
    fs::copy_file(fs::path(BRAKKEL_GAME_DIR) / name, data_ / name);
  }
}

int BrakkelRunFolder::Run(const std::string& arguments) {
  const std::string command = "cd '" + folder().string() + "' && '" BRAKKEL_EXECUTABLE "' " +
                              arguments + " >out.txt 2>err.txt";
  const int status = std::system(command.c_str());
  out_ = Read("out.txt");
  err_ = Read("err.txt");
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BrakkelRunFolder::Write(const std::string& name, const std::string& text) const {
  std::ofstream(folder() / name, std::ios::binary) << text;
}

std::string BrakkelRunFolder::Read(const fs::path& name) const {
  std::ifstream in(folder() / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool BrakkelRunFolder::Exists(const fs::path& name) const { return fs::exists(folder() / name); }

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
  if (!text.empty() && text.back() != '\n') return "the last line is not ended";
  return "";
}
