// One level played by the player in-process, through the hosts' harness: from the level's
// start message until the next level's (or the program's end after the last), the ring
// turned to meet the ball, every key it pressed written as a headless script.
#pragma once
#include <cstdint>
#include <string>

#include "tools/autoplay/aim.h"

struct PlayerChoices {
  int level = 1;           // of the levels in play (PlayLevelSet, or the built-in five)
  uint32_t variation = 0;  // 0 aims plainly; another value plays another way (aim.h)
  bool foresight = true;   // reads the game's random state (aim.h)
};

struct LevelPlay {
  bool cleared = false;
  std::string why;        // when not cleared
  int64_t endMs = 0;      // the logical time the run ended at: the script's quit
  int64_t frames = 0;     // frames played, as the trace counts them
  int ballsLost = 0;
  int strays = 0;         // frames the game went otherwise than the player foresaw
  std::string printed;    // what the program printed (the credit line after the last level)
};

// Plays the level once on the game's files of the DOS folder in use. The script is written
// to scriptPath only when the level is cleared; false in error when it cannot be.
LevelPlay PlayLevel(const PlayerChoices& choices, const TrackTables& track,
                    const std::string& scriptPath, std::string& error);

// Plays a script headless, as brakkel --headless does, from the level's start message:
// whether it clears the level. Says why not in error.
bool ReplaysToTheClear(const std::string& scriptPath, int level, std::string& error);
