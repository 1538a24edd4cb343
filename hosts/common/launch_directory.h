// The folder brakkel was started in: files named on the command line and in scripts are
// found from there, even after --data has changed the current folder.
#pragma once
#include <string>

// Remembers the current folder as the launch folder.
void RememberLaunchDirectory();
// A relative path taken from the launch folder (unchanged when none was remembered).
std::string FromLaunchDirectory(const std::string& path);
