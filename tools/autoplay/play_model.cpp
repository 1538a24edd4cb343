/*
 * Plays single frames of the game on a PlayModel, which FromGame fills from the live state and
 * which then changes apart from it. Step takes a frame in fixed order: block hit, ring move,
 * walls, core, pad, and last the ball's own move. The bounces off blocks and walls draw from one
 * random state, so their order and number must stay as they are for the foresight to hold. The
 * ring's places come from tables that Build must have filled beforehand.
 */
#include "tools/autoplay/play_model.h"

#include <cmath>

#include "game/ball_flight.h"
#include "game/block_field.h"
#include "game/pad_ring.h"

namespace {

constexpr uint64_t RANDOM_MULTIPLIER = 16598013;
constexpr uint64_t RANDOM_INCREMENT = 12820163;
constexpr uint32_t RANDOM_MODULUS = 1u << 24;
// Added to a block's value while it is lit: colour 2 is 2 when dark and 6 when lit.
constexpr int16_t LIT = 4;
constexpr int16_t SEGMENT_ORIGIN_X = 105, SEGMENT_ORIGIN_Y = 95;

// The state stays below 2^24, so a float holds the result exactly and it is less than 1. From
// state 0 the next state is 12820163 and the result about 0.764.
float NextRandomOf(uint32_t& state) {
  state = static_cast<uint32_t>((state * RANDOM_MULTIPLIER + RANDOM_INCREMENT) % RANDOM_MODULUS);
  return static_cast<float>(static_cast<double>(state) / RANDOM_MODULUS);
}

void Direction(PlayModel& m, int32_t e) {
  const double radians = static_cast<double>(e) * static_cast<double>(DEG_TO_RAD);
  m.ballDX = static_cast<float>(std::cos(radians) * static_cast<double>(BALL_SPEED));
  m.ballDY = static_cast<float>(std::sin(radians) * static_cast<double>(BALL_SPEED));
}

void Deflect(PlayModel& m, int16_t spread) {
  const int16_t a = VectorAngle(m.ballDX, m.ballDY);
  const float r = m.knowsRandom ? NextRandomOf(m.randomState) : 0.5f;
  const double t = a + (static_cast<double>(r) * spread - spread / 2.0);
  Direction(m, static_cast<int32_t>(std::nearbyint(t)) % 360);
}

int16_t& ChainCell(PlayModel& m, int entry) {
  return m.field[m.chain[entry].row][m.chain[entry].column];
}

// Called with a dark block's value while its cell still holds it. The chain's entries share one
// colour, since a block of another colour puts them out and starts afresh: with 7 in the chain,
// hitting a 2 turns the 7 back to 3 and leaves a lone 6.
void ApplyChain(PlayModel& m, int row, int column, int16_t v, FrameEvents& ev) {
  const auto litV = static_cast<int16_t>(v + LIT);
  int n = 0;
  for (int r = 1; r <= FIELD_ROWS; ++r)
    for (int c = 1; c <= FIELD_COLUMNS; ++c) n += m.field[r][c] == v;
  // The count includes the block just hit, so 1 means the last dark one of its colour. It goes
  // together with its lit partners, as no third could be found to complete them.
  if (n == 1) {
    for (int e = 1; e <= m.chainLength; ++e) {
      if (ChainCell(m, e) == litV) {
        ChainCell(m, e) = 0;
        ++ev.removed;
      } else if (ChainCell(m, e) > 0) {
        ChainCell(m, e) = static_cast<int16_t>(ChainCell(m, e) - LIT);
        ++ev.darkened;
      }
    }
    m.field[row][column] = 0;
    ++ev.removed;
    m.chainLength = 0;
    return;
  }
  int h = 0;
  for (int e = 1; e <= m.chainLength; ++e) h += ChainCell(m, e) == litV;
  if (h >= 2) {
    for (int e = 1; e <= m.chainLength; ++e)
      if (ChainCell(m, e) == litV) ChainCell(m, e) = 0;
    m.field[row][column] = 0;
    ev.removed = 3;
    m.chainLength = 0;
    return;
  }
  if (h == 0) {
    for (int e = 1; e <= m.chainLength; ++e) {
      ChainCell(m, e) = static_cast<int16_t>(ChainCell(m, e) - LIT);
      ++ev.darkened;
    }
    m.chainLength = 0;
  }
  m.field[row][column] = litV;
  ++m.chainLength;
  m.chain[m.chainLength] = {static_cast<int16_t>(row), static_cast<int16_t>(column)};
}

// Handles at most one block a frame, the first in row order that the ball overlaps. Because a hit
// returns early, emptied is set only after a full scan, in the frame after the last block went.
void BlockStep(PlayModel& m, FrameEvents& ev) {
  int count = 0;
  for (int row = 1; row <= FIELD_ROWS; ++row) {
    for (int column = 1; column <= FIELD_COLUMNS; ++column) {
      const int16_t v = m.field[row][column];
      if (v == 0) continue;
      ++count;
      const double x = BlockCellX(column), y = BlockCellY(row);
      const double bx = m.ballX, by = m.ballY;
      if (!(x - 7 < bx && bx < x + 27 && y - 7 < by && by < y + 19)) continue;
      const double dx = bx - (x + 10), dy = by - (y + 6);
      // The block is 20 by 12 about this centre, and the 4 makes up for half the difference. With
      // dx 12, a dy of 9 bounces the ball vertically (13 > 12) and a dy of 7 sideways (11 < 12).
      // The sign is set away from the centre, not flipped, so a ball already leaving keeps going.
      if (std::fabs(dy) + 4 > std::fabs(dx)) {
        m.ballDY = dy > 0 ? std::fabs(m.ballDY) : -std::fabs(m.ballDY);
      } else {
        m.ballDX = dx > 0 ? std::fabs(m.ballDX) : -std::fabs(m.ballDX);
      }
      Deflect(m, m.settings.blockRandomness);
      ev.blockRow = row;
      ev.blockColumn = column;
      ev.blockValue = v;
      if (v <= LIT) ApplyChain(m, row, column, v, ev);
      return;
    }
  }
  if (count == 0) ev.emptied = true;
}

int TableOf(int16_t radius) { return radius == PAD_START_RADIUS ? 0 : 1; }

// On a track of 500 places, 498 + 4 wraps to 2 and 1 - 4 to 497. One addition is enough as long as
// the motion is shorter than the track.
void PadRingStep(PlayModel& m, int16_t delta) {
  const int table = TableOf(m.padRadius);
  const int16_t T = m.track->length[table];
  for (int i = 1; i <= PAD_SEGMENTS; ++i) {
    int16_t p = static_cast<int16_t>(m.trackPos[i] + delta);
    if (p < 0) p = static_cast<int16_t>(p + T);
    while (p >= T) p = static_cast<int16_t>(p - T);
    m.trackPos[i] = p;
    m.placed[i] = m.track->places[table][p];
  }
}

// In a corner both halves apply, side wall first, and each takes its own random draw.
void WallStep(PlayModel& m) {
  if (m.ballX <= LEFT_WALL) {
    m.ballDX = std::fabs(m.ballDX);
    Deflect(m, m.settings.wallRandomness);
  } else if (m.ballX >= RIGHT_WALL) {
    m.ballDX = -std::fabs(m.ballDX);
    Deflect(m, m.settings.wallRandomness);
  }
  if (m.ballY <= TOP_WALL) {
    m.ballDY = std::fabs(m.ballDY);
    Deflect(m, m.settings.wallRandomness);
  } else if (m.ballY >= BOTTOM_WALL) {
    m.ballDY = -std::fabs(m.ballDY);
    Deflect(m, m.settings.wallRandomness);
  }
}

// Touching means within 10 of the segment's place, so offsets of 6 and 8 just count (36 + 64 =
// 100). When several touch, the lowest index wins.
int Touching(const PlayModel& m, float x, float y) {
  for (int i = 1; i <= PAD_SEGMENTS; ++i) {
    const double dx = static_cast<double>(x) - 5 - m.placed[i].screenX;
    const double dy = static_cast<double>(y) - 5 - m.placed[i].screenY;
    if (dx * dx + dy * dy <= 100) return i;
  }
  return 0;
}

void PadStepOf(PlayModel& m, FrameEvents& ev, bool padIgnored) {
  if (m.padHitCountdown != 0) {
    // The hit left the radius one less for a single ring move. Here it is restored and the
    // segments are spaced 4 apart around the middle one; positions beyond the track's ends are
    // wrapped by the next PadRingStep.
    if (m.padHitCountdown == PAD_HIT_PAUSE) {
      ++m.padRadius;
      const int16_t middle = m.trackPos[MIDDLE_SEGMENT];
      for (int i = 1; i <= PAD_SEGMENTS; ++i)
        m.trackPos[i] = static_cast<int16_t>(middle + 4 * i - 4 * MIDDLE_SEGMENT);
    }
    --m.padHitCountdown;
    return;
  }
  if (padIgnored) return;
  const int i = Touching(m, m.ballX, m.ballY);
  if (i != 0) {
    // Mirrors the reversed direction about the segment's normal. With normal 90 and a = 60 the
    // middle segment sends the ball to 120; two segments before it, at roundness 3, q is 66 and
    // the ball goes to 114. No random draw is made.
    const int16_t a = VectorAngle(-m.ballDX, -m.ballDY);
    const auto q = static_cast<int16_t>((a + (MIDDLE_SEGMENT - i) * m.settings.padRoundness) % 360);
    Direction(m, static_cast<int16_t>(2 * (m.placed[i].normalAngle % 360) - q));
    m.padHitCountdown = PAD_HIT_PAUSE;
    --m.padRadius;
    ev.padTouch = i;
    return;
  }
}

}  // namespace

void TrackTables::Build() {
  for (int table = 0; table < 2; ++table) {
    SetPadTrackSize(static_cast<int16_t>(PAD_START_RADIUS - table));
    length[table] = TrackLength();
    for (int16_t p = 0; p < length[table]; ++p) {
      const TrackPlace place = PlaceOnTrack(p);
      places[table][p] = {static_cast<int16_t>(place.x + SEGMENT_ORIGIN_X),
                          static_cast<int16_t>(place.y + SEGMENT_ORIGIN_Y), place.normalAngle};
    }
  }
  // The loop ends with the radius one less, so the start radius is put back.
  SetPadTrackSize(PAD_START_RADIUS);
}

bool InCoreZone(float x, float y) { return x > 110 && x < 211 && y > 100 && y < 136; }

PlayModel PlayModel::FromGame(const TrackTables& track) {
  PlayModel m;
  m.ballX = GameState.ballX;
  m.ballY = GameState.ballY;
  m.ballDX = GameState.ballDX;
  m.ballDY = GameState.ballDY;
  m.randomState = program.play.randomState;
  for (int r = 1; r <= FIELD_ROWS; ++r)
    for (int c = 1; c <= FIELD_COLUMNS; ++c) m.field[r][c] = BlockField[r][c];
  m.chainLength = GameState.chainLength;
  for (int e = 1; e <= m.chainLength && e <= 2; ++e) m.chain[e] = ColourChain[e];
  for (int i = 1; i <= PAD_SEGMENTS; ++i) {
    m.trackPos[i] = PadRing[i].trackPos;
    m.placed[i] = {PadRing[i].screenX, PadRing[i].screenY, PadRing[i].normalAngle};
  }
  m.padRadius = GameState.padRadius;
  m.padHitCountdown = GameState.padHitCountdown;
  m.settings = GameSettings;
  // Kept as a pointer: the tables must outlive the model.
  m.track = &track;
  return m;
}

int PlayModel::MovePad(int16_t delta, float x, float y) {
  PadRingStep(*this, delta);
  FrameEvents ignored;
  // Tested before the pause is counted down, so the frame that ends a pause reports no touch, just
  // as in Step. On a touch the model takes no bounce; the caller gets the segment.
  const int touched = padHitCountdown == 0 ? Touching(*this, x, y) : 0;
  if (touched == 0) PadStepOf(*this, ignored, true);
  return touched;
}

FrameEvents PlayModel::Step(int16_t delta, bool padIgnored) {
  FrameEvents ev;
  BlockStep(*this, ev);
  PadRingStep(*this, delta);
  WallStep(*this);
  if (InCoreZone(ballX, ballY)) {
    ev.lost = true;
    // A lost ball stays where it was found: neither the pad step nor the move is run.
    return ev;
  }
  PadStepOf(*this, ev, padIgnored);
  ballX = static_cast<float>(static_cast<double>(ballX) + ballDX);
  ballY = static_cast<float>(static_cast<double>(ballY) + ballDY);
  return ev;
}

int PlayModel::BlocksLeft() const {
  int n = 0;
  for (int r = 1; r <= FIELD_ROWS; ++r)
    for (int c = 1; c <= FIELD_COLUMNS; ++c) n += field[r][c] != 0;
  return n;
}
