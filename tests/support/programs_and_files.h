// Small things the tests that start other programs all need: finding a program on the path,
// and reading a file whole.
#pragma once
#include <filesystem>
#include <string>

// The program's path: as given when it names a folder, else the first PATH folder where it
// can be run; "" when there is none.
std::string FindOnPath(const std::string& program);
bool OnPath(const std::string& program);
// The file's bytes; "" when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);
