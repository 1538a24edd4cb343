// Small level sets for the core's tests, written as a player writes them (a comment, a blank
// line, Windows line ends, blanks after a row), and a way to put one in a file.
#pragma once
#include <filesystem>
#include <string>

#include "levels/level_set.h"

// Two levels: "Two Rows", two full rows of all four colours, and "Lone Block", one block.
std::string TwoLevelsText();
// One level, "Corner", a block in each corner: another set than the two levels.
std::string CornerText();

// The set a text holds; it throws when the text is not one (a fault in the test).
LevelSet SetOf(const std::string& text);

// Writes the text to the file, whole; it throws when it cannot.
void WriteFile(const std::filesystem::path& path, const std::string& text);
