// The folder brakkel was started in: files named on the command line and in scripts are
// found from there, even after --data has changed the current folder, and a script's shots
// stay inside it.
#pragma once
#include <filesystem>
#include <string>

// Remembers the current folder as the launch folder.
void RememberLaunchDirectory();
// A relative path taken from the launch folder (unchanged when none was remembered).
std::string FromLaunchDirectory(const std::string& path);
// Whether a relative name, taken from the launch folder (the current folder when none was
// remembered), leads to a place below it once every link on its way, itself included, is
// followed. A link that leads nowhere is taken to lead out: writing through it would create
// its target wherever that is.
bool StaysInLaunchDirectory(const std::string& name);
