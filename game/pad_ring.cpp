// UpdatePadRing, the track table, the squeeze and the release.
#include "game/pad_ring.h"

#include <array>
#include <cmath>
#include <iterator>

#include "assets/sprite_table.h"
#include "game/ball_flight.h"
#include "game/game_state.h"
#include "video/page_drawing.h"

namespace {

constexpr int16_t PAD_IMAGE_SLOT = 2;
constexpr int16_t SEGMENT_ORIGIN_X = 105, SEGMENT_ORIGIN_Y = 95;

// A value a * p + b * L + c * r + d of the position p, the arc length L and the radius r.
struct Linear {
  int16_t a, b, c, d;
  int16_t Of(int16_t p, int16_t L, int16_t r) const {
    return static_cast<int16_t>(a * p + b * L + c * r + d);
  }
};

// A straight run places by two linear forms; an arc turns round its corner (cornerX,
// cornerY) by the angle round((p - L - angleBase) * s).
struct TrackSection {
  Linear start;
  bool arc;
  Linear runX, runY;
  int16_t runNormal;
  int16_t angleBase, cornerX, cornerY;
};

// In track order, clockwise from the left end of the top run.
constexpr TrackSection TrackSections[] = {
    {{0, 0, 0, 0}, false, {1, 0, 0, 0}, {0, 0, -1, 0}, 270, 0, 0, 0},       // top run
    {{0, 0, 0, 102}, true, {}, {}, 0, 101, 101, 0},                         // top-right arc
    {{0, 1, 0, 101}, false, {0, 0, 1, 101}, {1, -1, 0, -101}, 0, 0, 0, 0},  // right run
    {{0, 1, 0, 138}, true, {}, {}, 0, 137, 101, 36},                        // bottom-right arc
    {{0, 2, 0, 137}, false, {-1, 2, 0, 238}, {0, 0, 1, 36}, 90, 0, 0, 0},   // bottom run
    {{0, 2, 0, 239}, true, {}, {}, 0, 238, 0, 36},                          // bottom-left arc
    {{0, 3, 0, 238}, false, {0, 0, -1, 0}, {-1, 3, 0, 274}, 180, 0, 0, 0},  // left run
    {{0, 3, 0, 275}, true, {}, {}, 0, 274, 0, 0},                           // top-left arc
};

// cos and sin of a whole degree a, as a * DEG_TO_RAD in double gives them. Ten segments a
// frame ask for the few whole degrees of the arcs, so they are worked out once; the table's
// values are the very doubles the calls give, and an angle outside it takes the calls.
struct UnitCircle {
  double cos, sin;
};
UnitCircle UnitCircleAt(int16_t a) {
  const double radians = static_cast<double>(a) * static_cast<double>(DEG_TO_RAD);
  return {std::cos(radians), std::sin(radians)};
}
constexpr int TABLE_DEGREES = 720;  // from -720 to 720
const UnitCircle& TabledUnitCircle(int a) {
  static const std::array<UnitCircle, 2 * TABLE_DEGREES + 1> table = [] {
    std::array<UnitCircle, 2 * TABLE_DEGREES + 1> t{};
    for (int i = 0; i < static_cast<int>(t.size()); ++i)
      t[i] = UnitCircleAt(static_cast<int16_t>(i - TABLE_DEGREES));
    return t;
  }();
  return table[a + TABLE_DEGREES];
}
UnitCircle UnitCircleOf(int16_t a) {
  if (a < -TABLE_DEGREES || a > TABLE_DEGREES) [[unlikely]]
    return UnitCircleAt(a);
  return TabledUnitCircle(a);
}

// Where each section starts on a track of the present size. No start depends on the
// position, so a frame's ten segments share one set.
static_assert([] {
  for (const TrackSection& section : TrackSections)
    if (section.start.a != 0) return false;
  return true;
}());
struct SectionStarts {
  int16_t at[std::size(TrackSections)];
};
SectionStarts SectionStartsNow() {
  SectionStarts starts{};
  for (size_t i = 0; i < std::size(TrackSections); ++i)
    starts.at[i] = TrackSections[i].start.Of(0, GameState.padArcLength, GameState.padRadius);
  return starts;
}

// Inline in the frame's loop: called out of line, its result goes back through the stack
// in pieces too small for the load that takes it, which stalls every segment.
[[gnu::always_inline]] inline TrackPlace PlaceOnTrackInline(int16_t p,
                                                            const SectionStarts& starts) {
  const int16_t r = GameState.padRadius;
  const int16_t L = GameState.padArcLength;
  const TrackSection* section = &TrackSections[0];
  for (size_t i = 0; i < std::size(TrackSections); ++i)
    if (starts.at[i] <= p) section = &TrackSections[i];

  if (!section->arc)
    return {section->runX.Of(p, L, r), section->runY.Of(p, L, r), section->runNormal};

  // The angle is a whole degree first; the position follows from that whole degree.
  const auto a =
      static_cast<int16_t>(std::nearbyint(static_cast<double>(p - L - section->angleBase) *
                                          static_cast<double>(GameState.padArcScale)));
  const UnitCircle unit = UnitCircleOf(a);
  const auto x = static_cast<int16_t>(std::nearbyint(unit.cos * r + section->cornerX));
  const auto y = static_cast<int16_t>(std::nearbyint(unit.sin * r + section->cornerY));
  return {x, y, a};
}

}  // namespace

void SetPadTrackSize(int16_t radius) {
  GameState.padRadius = radius;
  GameState.padArcLength = PadArcLength(radius);
  GameState.padArcScale = PadArcScale(GameState.padArcLength);
}

int16_t TrackLength() {
  return static_cast<int16_t>(4 * GameState.padArcLength + TRACK_FIXED_UNITS);
}

TrackPlace PlaceOnTrack(int16_t p) { return PlaceOnTrackInline(p, SectionStartsNow()); }

void UpdatePadRing() {
  const int16_t T = TrackLength();
  const SpriteSlot& image = SpriteTable[PAD_IMAGE_SLOT];
  ImageAt images[PAD_SEGMENTS];
  const SectionStarts starts = SectionStartsNow();
  for (int i = 1; i <= PAD_SEGMENTS; ++i) {
    PadSegment& segment = PadRing[i];
    segment.trackPos = static_cast<int16_t>(segment.trackPos + GameState.padDelta);
    if (segment.trackPos < 0) segment.trackPos = static_cast<int16_t>(segment.trackPos + T);
    while (segment.trackPos >= T) segment.trackPos = static_cast<int16_t>(segment.trackPos - T);
    const TrackPlace place = PlaceOnTrackInline(segment.trackPos, starts);
    segment.screenX = static_cast<int16_t>(place.x + SEGMENT_ORIGIN_X);
    segment.screenY = static_cast<int16_t>(place.y + SEGMENT_ORIGIN_Y);
    segment.normalAngle = place.normalAngle;
    images[i - 1] = {image.pixels, segment.screenX, segment.screenY};
  }
  BlitTransparentEach(images, PAD_SEGMENTS, image.width, image.height);
}

void SqueezePadRing() {
  GameState.padHitCountdown = PAD_HIT_PAUSE;
  SetPadTrackSize(static_cast<int16_t>(GameState.padRadius - 1));
}

void ReleasePadRing() {
  if (GameState.padHitCountdown == PAD_HIT_PAUSE) {
    SetPadTrackSize(static_cast<int16_t>(GameState.padRadius + 1));
    // Left unwrapped: the next UpdatePadRing wraps them.
    const int16_t middle = PadRing[MIDDLE_SEGMENT].trackPos;
    for (int i = 1; i <= PAD_SEGMENTS; ++i)
      PadRing[i].trackPos =
          static_cast<int16_t>(middle + SEGMENT_SPACING * i - SEGMENT_SPACING * MIDDLE_SEGMENT);
  }
  --GameState.padHitCountdown;
}
