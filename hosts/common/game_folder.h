// Where the game's files are read: the folder the player names with --data, else the current
// folder when it holds any of them (the original's rule, for its own folder or a folder of
// the player's own pictures), else the program's own files, which are only read.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

struct GameFolder {
  enum class Kind {
    Named,         // --data DIR: the game changes to it; missing files are created there
    Current,       // the current folder holds some of the files; missing ones are created
    ProgramFiles,  // the build's or the installed files, read where they are and never written
    None,          // no game files anywhere: the game cannot start
  };
  Kind kind = Kind::None;
  std::filesystem::path folder;  // the folder read (for None: empty)
};

// The folders beside a program that may hold its own files, in the order they are tried:
// the build's run/ (the build puts the program beside it) and the installed folder.
std::vector<std::filesystem::path> ProgramFileFolders(const std::filesystem::path& programFolder);

// Whether a folder holds any of the game's files: anything by one of their names counts.
bool HoldsAnyGameFile(const std::filesystem::path& folder);

// The rule above. A program-file folder counts only when it holds every one of the files.
GameFolder ChooseGameFolder(const std::string& dataOption, const std::filesystem::path& current,
                            const std::filesystem::path& programFolder);

// The folder of the running program; empty where it cannot be told.
std::filesystem::path ProgramFolder();
