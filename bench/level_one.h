// Level 1 in play as the benchmarks start it: the machine as a level start leaves it, and the
// play state a frame changes, so that every iteration can play the same frame.
#pragma once
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "game/game_state.h"
#include "game/pad_ring.h"
#include "levels/level_data.h"
#include "tools/play_snapshot/play_snapshot.h"

// Mode 4, the game's files (from `folder`) loaded, level 1 read, the ball and pad at their
// start places, and Right held so that every frame's poll finds a key. Exits the program
// with a message when a file or the mode is refused.
void StartLevelOne(const char* folder);

// From StartLevelOne, the same frame of level 1 played an iteration: the play state is put back
// after each.
void PlayLevelOneFrames(benchmark::State& state);

int BlocksInField();
// The bytes of the sprites a level 1 frame draws: every block, the ten pad segments, the ball.
std::vector<int> SpriteSizes();
