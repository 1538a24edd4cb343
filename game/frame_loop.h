// One pass of the frame loop: show the last frame, wait for the retrace, redraw the
// playfield and run the per-frame routines, then write the trace line.
#pragma once

void RunFrame();
// Whether the frame loop is in its retrace wait. There, and only there, the game's state is
// plain data that a saved game can hold: running the loop again from the top of a pass, on
// that state, goes on as the game would have.
bool FrameLoopAwaitsRetrace();
