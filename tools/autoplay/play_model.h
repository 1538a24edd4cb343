// One frame of the ball, the blocks and the pad ring, on a value of the player's own: the
// player tries its moves ahead here without touching the game. It follows the game's own
// arithmetic step for step, so a run of it foresees the game's frames exactly.
#pragma once
#include <array>
#include <cstdint>

#include "game/game_state.h"

// The pad track's places for the two radii the ring has: its own, and one less for the one
// frame after a hit. Built from the game's own track routine.
struct TrackTables {
  static constexpr int16_t MAX_TRACK = 4 * 2 * PAD_START_RADIUS + 274;
  struct Place {
    int16_t screenX, screenY, normalAngle;
  };
  std::array<Place, MAX_TRACK> places[2]{};  // [0]: the start radius, [1]: one less
  int16_t length[2]{};
  // Changes the game's pad radius on the way; call it before the game runs.
  void Build();
};

struct FrameEvents {
  bool lost = false;       // the ball reached the core
  bool emptied = false;    // the field was found empty (the next level starts)
  int padTouch = 0;        // the segment that bounced the ball, 0 for none
  int blockRow = 0, blockColumn = 0;  // the block the ball hit, 0 for none
  int16_t blockValue = 0;  // its value before the hit
  int removed = 0;         // blocks this hit took away
  int darkened = 0;        // lit blocks of another colour this hit put out
};

struct PlayModel {
  float ballX = 0, ballY = 0, ballDX = 0, ballDY = 0;
  uint32_t randomState = 0;
  int16_t field[FIELD_ROWS + 1][FIELD_COLUMNS + 1]{};
  ChainEntry chain[3]{};  // the rule never lets the chain past two entries
  int16_t chainLength = 0;
  int16_t trackPos[PAD_SEGMENTS + 1]{};
  TrackTables::Place placed[PAD_SEGMENTS + 1]{};
  int16_t padRadius = PAD_START_RADIUS;
  int16_t padHitCountdown = 0;
  GameSettingsRecord settings;
  const TrackTables* track = nullptr;
  // Without the game's random state every random turn is taken as the middle of its spread,
  // as a person expects the ball to go: the foresight then holds only until the next bounce.
  bool knowsRandom = true;

  // The game's state as it stands now.
  static PlayModel FromGame(const TrackTables& track);
  // One frame with the pad moved by delta (ReadControls' padDelta). With the pad ignored the
  // ball flies as if no segment were there (the pause after a hit still runs).
  FrameEvents Step(int16_t delta, bool padIgnored = false);
  // The pad's part of a frame alone: moved by delta, then the pause counted down; the
  // segment (1 to 10) that would touch a ball at (x, y) after the move, else 0.
  int MovePad(int16_t delta, float x, float y);
  int BlocksLeft() const;
};

// Whether a ball centre lies in the core, where it is lost.
bool InCoreZone(float x, float y);
