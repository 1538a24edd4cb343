// The game's random source: a 24-bit linear congruential generator, never reseeded.
#pragma once
#include <cstdint>

constexpr uint32_t RANDOM_START_STATE = 327680;

// The next number in [0, 1).
float NextRandom();

// randomState is a member of the program.
#include "game/program.h"
