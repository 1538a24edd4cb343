// The game's program-wide variables: the settings, the game state, the pad ring, the block
// field and its colour chain, with their start values in one place.
#pragma once
#include <cstdint>

struct GameSettingsRecord {
  float brightness = 1.0f;
  int16_t lives = 5;
  int16_t padSpeed = 5;
  int16_t blockRandomness = 8;
  int16_t wallRandomness = 5;
  int16_t padRoundness = 5;
};

// The pad track's size: each of its four corner arcs is twice the radius long, and the arc's
// scale turns a position along it into degrees of its quarter circle.
constexpr int16_t PAD_START_RADIUS = 20;
constexpr int16_t PadArcLength(int16_t radius) { return static_cast<int16_t>(2 * radius); }
constexpr float PadArcScale(int16_t arcLength) { return static_cast<float>(90.0 / arcLength); }

struct GameStateRecord {
  float ballX = 0, ballY = 0;
  float ballDX = 0, ballDY = 0;
  int16_t padDelta = 0;
  int16_t padHitCountdown = 0;
  int16_t padRadius = PAD_START_RADIUS;
  int16_t padArcLength = PadArcLength(PAD_START_RADIUS);
  float padArcScale = PadArcScale(PadArcLength(PAD_START_RADIUS));
  int16_t levelNumber = 0;
  int16_t levelCount = 0;
  const char* startMarker = "Start";  // "Start" or "Continue"
  int16_t chainLength = 0;
};

struct PadSegment {
  int16_t trackPos = 0;
  int16_t screenX = 0;
  int16_t screenY = 0;
  int16_t normalAngle = 0;
};

constexpr int PAD_SEGMENTS = 10;
// The segment the ring is steered by and the ball's bounce is measured from.
constexpr int16_t MIDDLE_SEGMENT = 5;
// From the ball's position, its centre, to its 10 x 10 image's corner.
constexpr double BALL_HALF_SIZE = 5;
constexpr int FIELD_ROWS = 17;
constexpr int FIELD_COLUMNS = 14;

struct ChainEntry {
  int16_t row;
  int16_t column;
};

extern GameSettingsRecord GameSettings;
extern GameStateRecord GameState;
// Segments 1 to 10 at PadRing[1] .. PadRing[10]; PadRing[0] is unused.
extern PadSegment PadRing[PAD_SEGMENTS + 1];
// Rows 1 to 17, columns 1 to 14; row 0 and column 0 are unused.
extern int16_t BlockField[FIELD_ROWS + 1][FIELD_COLUMNS + 1];
// Entries 1 to chainLength; entry 0 is unused.
extern ChainEntry ColourChain[FIELD_ROWS * FIELD_COLUMNS + 1];

// Every variable above, the random state and the last scancode back to their start values
// (program start, tests).
void ResetGameVariables();
