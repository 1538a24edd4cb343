// The player's aim: which way to turn the pad ring, and for how many frames, so that a segment
// meets the ball before the core does and sends it where the blocks are best hit.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/autoplay/play_model.h"

struct BallAt {
  float x, y, dx, dy;
  bool operator==(const BallAt&) const = default;
};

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

// The best plan from the state now. Variation 0 aims plainly; another value shifts the
// choice between plans of nearly the same worth, so a lost game can be played another way.
Plan ChoosePlan(const PlayModel& now, uint32_t variation);
