// The pad ring: ten segments on a rounded-rectangle track round the core, moved, placed and
// drawn every frame, and squeezed one pixel inwards for one frame after a pad hit.
#pragma once
#include <cstdint>

constexpr int16_t TRACK_FIXED_UNITS = 274;  // the four straight runs: 2 x 101 + 2 x 36
// Frames of pause after a pad hit.
constexpr int16_t PAD_HIT_PAUSE = 8;
// The segments' spacing along the track.
constexpr int16_t SEGMENT_SPACING = 4;

struct TrackPlace {
  int16_t x, y;  // relative to the track origin; the segment's centre is at (x + 110, y + 100)
  int16_t normalAngle;
};

// Sets padRadius and the arc length and scale that follow from it.
void SetPadTrackSize(int16_t radius);
// Track units round the ring for the current padRadius.
int16_t TrackLength();
// Where position p (0 .. TrackLength() - 1) lies for the current padRadius.
TrackPlace PlaceOnTrack(int16_t p);

// Moves every segment by padDelta, places it and draws it on the draw page.
void UpdatePadRing();
// After a pad hit: eight frames of pause and a track one pixel closer to the core.
void SqueezePadRing();
// On each frame of the pause: the radius back on its first frame with the segments
// re-spaced round segment 5, then one frame less of pause.
void ReleasePadRing();
