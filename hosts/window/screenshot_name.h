// Screenshot names in the current folder: "brakkel-001.png", "brakkel-002.png", ... the first
// that does not exist yet, taken at once so that no file is ever overwritten.
#pragma once
#include <string>

// Creates the file empty under the first free name in the folder and returns that name
// (the folder prefixed); on failure returns the empty text with the reason in error.
std::string TakeScreenshotName(const std::string& folder, std::string& error);
