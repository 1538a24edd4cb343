// The game's random source: a 24-bit linear congruential generator, never reseeded.
#pragma once
#include <cstdint>

constexpr uint32_t RANDOM_START_STATE = 327680;

// Below 2^24; program-wide, kept across levels and games.
extern uint32_t randomState;

// The next number in [0, 1).
float NextRandom();
