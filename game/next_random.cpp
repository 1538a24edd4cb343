/*
 * Advances randomState one step and scales it below 1.
 */
#include "game/next_random.h"

namespace {
constexpr uint64_t RANDOM_MULTIPLIER = 16598013;
constexpr uint64_t RANDOM_INCREMENT = 12820163;
constexpr uint32_t RANDOM_MODULUS = 1u << 24;
}  // namespace

float NextRandom() {
  // The 64-bit constants keep the product whole: 327680 steps to 11837123, returned as about
  // 0.7055.
  randomState =
      static_cast<uint32_t>((randomState * RANDOM_MULTIPLIER + RANDOM_INCREMENT) % RANDOM_MODULUS);
  // 24 bits fit a float exactly.
  return static_cast<float>(static_cast<double>(randomState) / RANDOM_MODULUS);
}
