// Files the game puts in place only once they are whole (recordings, screenshots): while a
// run writes one it is a hidden temporary ".NAME.XXXXXX" beside it.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

// What has been written so far: the temporary while there is one, else the file itself; ""
// when neither is there yet.
std::string WrittenSoFar(const std::filesystem::path& file);

// The temporaries beside the file, which a run that has ended must not leave behind.
std::vector<std::filesystem::path> TemporariesBeside(const std::filesystem::path& file);
