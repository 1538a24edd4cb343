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

// The title menu's first item: "Start Game" before a game, "Continue Game" during one.
enum StartMarker : uint8_t { START_MARKER, CONTINUE_MARKER, START_MARKER_COUNT };
// "Start" or "Continue".
const char* StartMarkerText(uint8_t marker);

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
  uint8_t startMarker = START_MARKER;  // a StartMarker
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

// GameSettings, GameState, PadRing, BlockField and ColourChain are members of the program.
#include "game/program.h"
