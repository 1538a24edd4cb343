// One pass of the frame loop: show the last frame, wait for the retrace, redraw the
// playfield and run the per-frame routines, then write the trace line.
#pragma once

void RunFrame();
