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
  std::string levelsPath;  // --levels FILE: a level set played in place of the built-in five
  int startLevel = 0;      // --level N (1 to 99; 0: the title first, as ever)
};

// Parses argv; on --help or --version prints and sets exitNow with code 0; on a bad option
// prints the refusal naming it and sets exitNow with code 2. Whether the levels in play have
// --level's level is for the caller to check once it has read the set.
HostOptions ParseHostOptions(int argc, char** argv, bool& exitNow, int& exitCode);
