// What the window tests read back from a run: the probe's key log, screenshots, scripts.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/common/script.h"

std::vector<std::string> LinesOf(const std::string& text);
// How many keystrokes of the probe's log were exactly these bytes ("00 4b", "61").
int CountKeystrokes(const std::string& log, const std::string& bytes);
// The names of the keys the script presses, in order.
std::vector<std::string> DownKeyNames(const Script& script);
// Whether the file starts as a PNG does.
bool IsPng(const std::filesystem::path& path);
// Whether a PNG file is whole: it ends with its IEND chunk (a shot may be read half written).
bool IsWholePng(const std::filesystem::path& path);
