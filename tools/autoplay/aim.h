// The player's aim: which way to turn the pad ring, and for how many frames, so that a segment
// meets the ball before the core does and sends it where the blocks are best hit. Each choice
// is tried ahead with the game's own frame (lookahead.h).
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "game/game_state.h"

// The pad track's places on the ring of the start radius, from the game's own track routine:
// where the ring must be brought to meet a ball.
struct TrackTables {
  static constexpr int16_t MAX_TRACK = 4 * 2 * PAD_START_RADIUS + 274;
  struct Place {
    int16_t screenX, screenY;
  };
  std::array<Place, MAX_TRACK> places{};
  int16_t length = 0;
  // Changes the game's pad radius on the way; call it before the game runs.
  void Build();
};

struct BallAt {
  float x, y, dx, dy;
  bool operator==(const BallAt&) const = default;
};

// The ball as the game has it now.
BallAt BallNow();

struct Plan {
  int16_t delta = 0;    // the pad's motion while it turns: +speed clockwise, -speed back
  int frames = 0;       // frames of turning from the plan's first frame; then it stands
  int meetFrame = -1;   // the frame a segment meets the ball, -1 when none does in sight
  bool lostAhead = false;  // the ball reaches the core in sight and no plan meets it first
  double score = 0;
  // The ball at the start of each frame of the plan, up to and including the frame of
  // the meeting: a game that strays from it is planned for again.
  std::vector<BallAt> foreseen;

  int16_t DeltaAt(int frame) const { return frame < frames ? delta : 0; }
};

// The best plan from the game's state now; call it where TryFrames may be called. Variation 0
// aims plainly; another value shifts the choice between plans of nearly the same worth, so a
// lost game can be played another way. Without foresight the tries run on a random state of
// the player's own, as a person who cannot know the game's: its foresight then holds only
// until the next random turn.
Plan ChoosePlan(const TrackTables& track, uint32_t variation, bool foresight);
