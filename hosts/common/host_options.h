// The command line of the one executable, brakkel: which host runs the game and how.
#pragma once
#include <string>

struct HostOptions {
  bool headless = false;
  std::string scriptPath;  // --script FILE
  std::string dataDir;     // --data DIR: change to it before the game starts
  std::string recordPath;  // --record FILE
  std::string tracePath;   // --trace FILE
  int scale = 3;           // --scale N
  bool fullscreen = false;  // --fullscreen
};

// Parses argv; on --help or --version prints and sets exitNow with code 0; on a bad option
// prints the refusal naming it and sets exitNow with code 2.
HostOptions ParseHostOptions(int argc, char** argv, bool& exitNow, int& exitCode);
