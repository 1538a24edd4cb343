// autoplay: plays one level of the game in-process, turning the pad ring to meet the ball, and
// writes the keys it pressed as a headless script. The script, played by brakkel --headless,
// gives the same game, frame by frame.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "levels/level_data.h"
#include "levels/level_set.h"
#include "machine/dos_files.h"
#include "tools/autoplay/level_player.h"

namespace {

void Usage() {
  std::fprintf(stderr,
               "usage: autoplay --data DIR [--levels FILE] --level N --out SCRIPT [--tries K]\n"
               "                [--aim A] [--no-foresight]\n"
               "Plays level N of the set (or of the built-in levels) from its start message\n"
               "until the next level's, and writes the keys it pressed to SCRIPT. A lost game\n"
               "is played again with another aim, up to K times (20); the first aim is A\n"
               "(0, the plain aim). --no-foresight plays without reading the game's random\n"
               "state, as a person would.\n");
}

// PlayLevelSet is reached only once the whole text has parsed. A file that does not open leaves in
// failed and is caught by the check after the copy; an empty one marks text as failed instead, so
// it goes on to the parser.
bool ReadSet(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) {
    std::fprintf(stderr, "autoplay: cannot read the level set %s\n", path.c_str());
    return false;
  }
  LevelSet set;
  LevelSetProblem problem;
  if (!ParseLevelSet(text.str(), set, problem)) {
    std::fprintf(stderr, "autoplay: %s:%lld: %s\n", path.c_str(),
                 static_cast<long long>(problem.line), problem.message.c_str());
    return false;
  }
  PlayLevelSet(set);
  return true;
}

}  // namespace

// Exits with 0 when a try clears the level and its script does so again on replay, with 2 when the
// arguments, the data folder, the set or the level number are refused before play, and with 1 for
// a failure after that.
int main(int argc, char** argv) {
  std::string data, out, levels;
  int level = 0, tries = 20, firstAim = 0;
  bool foresight = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--no-foresight") {
      foresight = false;
      continue;
    }
    // An option that gets this far takes the next argument as its value, whatever it looks like,
    // so one standing last brings up the usage text.
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (value == nullptr) {
      Usage();
      return 2;
    }
    if (arg == "--data") data = value;
    else if (arg == "--out") out = value;
    else if (arg == "--levels") levels = value;
    else if (arg == "--level") level = std::atoi(value);
    else if (arg == "--tries") tries = std::atoi(value);
    else if (arg == "--aim") firstAim = std::atoi(value);
    else {
      Usage();
      return 2;
    }
    ++i;
  }
  // atoi gives 0 for text that is no number. For the level and the tries that is refused here; for
  // the aim 0 is valid, so such text means the plain aim.
  if (data.empty() || out.empty() || level < 1 || tries < 1 || firstAim < 0) {
    Usage();
    return 2;
  }
  std::string error;
  if (!DosUseFolder(data.c_str(), error, true)) {
    std::fprintf(stderr, "autoplay: cannot read the game's files in %s: %s\n", data.c_str(),
                 error.c_str());
    return 2;
  }
  if (!levels.empty() && !ReadSet(levels)) return 2;
  // Must follow ReadSet, so that the number is held against the levels of the set just put in
  // play.
  if (level > LevelCountInPlay()) {
    std::fprintf(stderr, "autoplay: there is no level %d; the levels in play are 1 to %d\n",
                 level, LevelCountInPlay());
    return 2;
  }
  TrackTables track;
  track.Build();

  for (int attempt = 0; attempt < tries; ++attempt) {
    PlayerChoices choices;
    choices.level = level;
    // With --aim 5 and --tries 3 the variations are 5, 6 and 7, so a later run can carry on from
    // --aim 8.
    choices.variation = static_cast<uint32_t>(firstAim + attempt);
    choices.foresight = foresight;
    const LevelPlay play = PlayLevel(choices, track, out, error);
    std::printf("level %d, try %d: %s after %lld ms, %lld frames, %d balls lost, %d strays\n",
                level, attempt + 1, play.cleared ? "cleared" : play.why.c_str(),
                static_cast<long long>(play.endMs), static_cast<long long>(play.frames),
                play.ballsLost, play.strays);
    // PlayLevel fills error when the script cannot be written and leaves it alone when the game is
    // lost. This test must come before the next one, or a script failure would be taken for a lost
    // game and played again.
    if (!play.cleared && !error.empty()) {
      std::fprintf(stderr, "autoplay: %s\n", error.c_str());
      return 1;
    }
    if (!play.cleared) continue;
    if (!play.printed.empty()) std::printf("printed: %s", play.printed.c_str());
    // The script must give the same game headless, or it is not the game that was played.
    if (ReplaysToTheClear(out, level, error)) return 0;
    std::fprintf(stderr, "autoplay: %s\n", error.c_str());
    return 1;
  }
  std::fprintf(stderr, "autoplay: level %d was not cleared in %d tries\n", level, tries);
  return 1;
}
