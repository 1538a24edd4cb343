// The ball against the pad ring: the pause after a hit, or the test of the ten segments and
// the tilted mirror bounce off the touched one.
#pragma once

// The last step of UpdateBall.
void PadStep();
