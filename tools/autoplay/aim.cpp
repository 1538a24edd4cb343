#include "tools/autoplay/aim.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "game/ball_flight.h"
#include "game/next_random.h"
#include "game/pad_ring.h"
#include "levels/level_data.h"
#include "tools/autoplay/lookahead.h"

namespace {

// How far ahead the ball is followed before it meets the ring, and after it has left it.
constexpr int SIGHT_FRAMES = 260;
constexpr int AFTER_FRAMES = 200;
// Half the ring in either direction covers every place a segment can be brought to.
constexpr int MAX_TURN_FRAMES = 46;
constexpr int16_t SEGMENT_ORIGIN_X = 105, SEGMENT_ORIGIN_Y = 95;
constexpr int16_t LIT = 4;
// The random state the player without foresight supposes: any it cannot know will do.
constexpr uint32_t GUESSED_RANDOM_STATE = 1u << 23;

constexpr double LOST_SCORE = -1000;

// Distance from a point to the core's rectangle (0 inside it).
double DistanceToCore(double x, double y) {
  const double dx = std::max({110.0 - x, 0.0, x - 211.0});
  const double dy = std::max({100.0 - y, 0.0, y - 136.0});
  return std::hypot(dx, dy);
}

int BlocksLeft() {
  int n = 0;
  for (int r = 1; r <= FIELD_ROWS; ++r)
    for (int c = 1; c <= FIELD_COLUMNS; ++c) n += BlockField[r][c] != 0;
  return n;
}

// The field, the chain and the ball before a frame, to tell what the frame did to them.
struct Before {
  int16_t field[FIELD_ROWS + 1][FIELD_COLUMNS + 1];
  ChainEntry chain[3];
  int16_t chainLength;
  BallAt ball;
  uint32_t random;

  void Take() {
    std::copy(&BlockField[0][0], &BlockField[0][0] + sizeof field / sizeof(int16_t), &field[0][0]);
    chainLength = GameState.chainLength;
    for (int e = 1; e <= chainLength && e <= 2; ++e) chain[e] = ColourChain[e];
    ball = BallNow();
    random = randomState;
  }
};

// The random turns a frame took: each draws one number.
int RandomTurns(uint32_t from, uint32_t to) {
  const uint32_t now = randomState;
  randomState = from;
  int turns = 0;
  while (randomState != to && turns < 4) {
    NextRandom();
    ++turns;
  }
  randomState = now;
  return turns;
}

// The walls the ball turned at: one turn for each direction it was at or past a wall in.
int WallTurns(const BallAt& ball) {
  return (ball.x <= LEFT_WALL || ball.x >= RIGHT_WALL) +
         (ball.y <= TOP_WALL || ball.y >= BOTTOM_WALL);
}

// The worth for the player of what a frame did to the blocks: blocks taken away most, a
// chain grown more than one begun, lit blocks put out against it, a lit block only bounces
// the ball. The numbers only order the choices.
double HitWorth(const Before& before) {
  int16_t hitValue = 0;
  int removed = 0, darkened = 0;
  for (int r = 1; r <= FIELD_ROWS; ++r) {
    for (int c = 1; c <= FIELD_COLUMNS; ++c) {
      const int16_t was = before.field[r][c], is = BlockField[r][c];
      if (was == is) continue;
      if (was >= 1 && was <= LIT) hitValue = was;
      if (is == 0) ++removed;
      else if (was > LIT && is == was - LIT) ++darkened;
    }
  }
  if (hitValue == 0) {
    const bool hitLit = RandomTurns(before.random, randomState) > WallTurns(before.ball);
    return hitLit ? -1 : 0;
  }
  double worth = 30.0 * removed - 6.0 * darkened;
  if (removed == 0) {
    // Lit: better when it follows a block of its own colour.
    int same = 0;
    for (int e = 1; e <= before.chainLength; ++e) {
      const ChainEntry c = before.chain[e];
      same += before.field[c.row][c.column] == hitValue + LIT;
    }
    worth += same > 0 ? 10 : 4;
  }
  return worth;
}

bool BlockHit(const Before& before) {
  for (int r = 1; r <= FIELD_ROWS; ++r)
    for (int c = 1; c <= FIELD_COLUMNS; ++c)
      if (before.field[r][c] != BlockField[r][c]) return true;
  return RandomTurns(before.random, randomState) > WallTurns(before.ball);
}

// The frames the ring needs to bring some segment to track position p, from where it stands.
int FramesToReach(const TrackTables& track, int16_t p, int16_t speed) {
  const int16_t T = track.length;
  const int16_t first = PadRing[1].trackPos;
  const int16_t last = static_cast<int16_t>(first + 4 * (PAD_SEGMENTS - 1));
  auto wrap = [T](int v) { return ((v % T) + T) % T; };
  if (wrap(p - first) <= last - first) return 0;
  const int forward = wrap(p - last);
  const int backward = wrap(first - p);
  return (std::min(forward, backward) + speed - 1) / speed;
}

// The nearest track position to a point, on the ring of the start radius.
int16_t NearestTrackPos(const TrackTables& track, double x, double y) {
  int16_t best = 0;
  double bestD = 1e18;
  for (int16_t p = 0; p < track.length; ++p) {
    const double dx = x - (track.places[p].screenX + 5);
    const double dy = y - (track.places[p].screenY + 5);
    const double d = dx * dx + dy * dy;
    if (d < bestD) bestD = d, best = p;
  }
  return best;
}

uint32_t Mix(uint32_t a, uint32_t b) {
  uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

int PadKey(int16_t delta) { return delta > 0 ? 1 : delta < 0 ? -1 : 0; }

// One plan tried: the ball until a segment meets it, and from there what the bounce does for
// the player, until the ball comes back to the ring, scored by whether the ring, standing
// where the plan leaves it, can get there in time.
struct Try {
  std::vector<BallAt> flight;  // the ball at the start of each frame before the meeting
  int meetFrame = -1;
  BallAt bounced{};            // the ball after the meeting
  int16_t ringAt = 0;          // where the ring met it: its first segment's place
  double worth = 0;
  bool worthKnown = false;
  bool lost = false;           // the flight ended in the core, no segment meeting it
};

// Whether a meeting's worth is known already: one meeting, one bounce, whichever plan made it.
using Meetings = std::map<std::tuple<int, int16_t, float, float, float, float>, double>;

Try TryPlan(const Plan& plan, const TrackTables& track, const Meetings& known, int16_t speed) {
  Try t;
  t.flight.push_back(BallNow());
  double score = 0, weight = 1;
  Before before;
  before.Take();
  int lastFrame = -1;
  int blocksAfterLast = BlocksLeft();
  const TryEnd end = TryFrames(
      [&plan](int k) { return PadKey(plan.DeltaAt(k)); },
      [&](int k) {
        lastFrame = k;
        blocksAfterLast = BlocksLeft();
        const bool touched = GameState.padHitCountdown == PAD_HIT_PAUSE;
        if (t.meetFrame < 0) {
          if (!touched) {
            t.flight.push_back(BallNow());
            before.Take();
            return k + 1 < SIGHT_FRAMES;
          }
          t.meetFrame = k;
          t.bounced = BallNow();
          t.ringAt = PadRing[1].trackPos;
          const auto found =
              known.find({k, t.ringAt, t.bounced.x, t.bounced.y, t.bounced.dx, t.bounced.dy});
          if (found != known.end()) {
            t.worth = found->second;
            t.worthKnown = true;
            return false;
          }
          before.Take();
          return true;
        }
        const int f = k - t.meetFrame - 1;  // frames after the meeting's
        if (BlockHit(before)) {
          score += weight * HitWorth(before);
          weight *= 0.7;
          if (BlocksLeft() == 0) {
            t.worth = score + 2000;
            t.worthKnown = true;
            return false;
          }
        }
        before.Take();
        // Met by the ring again: it stood where the ball came back to.
        if (touched) {
          t.worth = score + std::min(f, 20) * 0.5 - (score == 0 ? 3 : 0);
          t.worthKnown = true;
          return false;
        }
        // Back at the ring, coming in, after the pause.
        const BallAt ball = BallNow();
        if (f > PAD_HIT_PAUSE && DistanceToCore(ball.x, ball.y) <= 30) {
          const double toCore = DistanceToCore(ball.x + ball.dx, ball.y + ball.dy) -
                                DistanceToCore(ball.x, ball.y);
          if (toCore < 0) {
            const int16_t p = NearestTrackPos(track, ball.x, ball.y);
            const int need = FramesToReach(track, p, speed);
            const int slack = f - need;
            t.worth = slack < 0 ? score - 200
                                : score + std::min(slack, 20) * 0.5 - (score == 0 ? 3 : 0);
            t.worthKnown = true;
            return false;
          }
        }
        if (f + 1 < AFTER_FRAMES) return true;
        t.worth = score - (score == 0 ? 3 : 0);
        t.worthKnown = true;
        return false;
      });
  if (end == TryEnd::message) {
    if (t.meetFrame < 0) {
      t.lost = true;
    } else if (!t.worthKnown) {
      // The message after a meeting: the field emptied, or the ball lost in the core.
      const int f = lastFrame + 1 - t.meetFrame - 1;
      t.worth = blocksAfterLast == 0 ? score + 2000 : score + LOST_SCORE * (f < 12 ? 1 : 0.5);
      t.worthKnown = true;
    }
  }
  return t;
}

}  // namespace

void TrackTables::Build() {
  SetPadTrackSize(PAD_START_RADIUS);
  length = TrackLength();
  for (int16_t p = 0; p < length; ++p) {
    const TrackPlace place = PlaceOnTrack(p);
    places[p] = {static_cast<int16_t>(place.x + SEGMENT_ORIGIN_X),
                 static_cast<int16_t>(place.y + SEGMENT_ORIGIN_Y)};
  }
}

BallAt BallNow() { return {GameState.ballX, GameState.ballY, GameState.ballDX, GameState.ballDY}; }

Plan ChoosePlan(const TrackTables& track, uint32_t variation, bool foresight) {
  const uint32_t gameRandom = randomState;
  if (!foresight) randomState = GUESSED_RANDOM_STATE;
  const int16_t speed = GameSettings.padSpeed;
  Plan best;
  best.score = -1e18;
  bool anyMeets = false;
  Meetings worthOfMeeting;
  std::vector<BallAt> flight;  // the longest flight seen without a meeting
  bool lostAhead = false;
  for (int dir = -1; dir <= 1; dir += 2) {
    for (int turn = (dir < 0 ? 1 : 0); turn <= MAX_TURN_FRAMES; ++turn) {
      Plan plan;
      plan.delta = static_cast<int16_t>(dir * speed);
      plan.frames = turn;
      Try t = TryPlan(plan, track, worthOfMeeting, speed);
      if (t.meetFrame < 0) {
        if (t.flight.size() > flight.size()) flight = t.flight;
        lostAhead = lostAhead || t.lost;
        continue;
      }
      plan.meetFrame = t.meetFrame;
      worthOfMeeting.emplace(std::make_tuple(t.meetFrame, t.ringAt, t.bounced.x, t.bounced.y,
                                             t.bounced.dx, t.bounced.dy),
                             t.worth);
      plan.score = t.worth - 0.02 * turn;
      if (variation != 0) {
        const auto heading = static_cast<uint32_t>(VectorAngle(t.bounced.dx, t.bounced.dy) + 90);
        const uint32_t meeting = static_cast<uint32_t>(t.meetFrame * 512) + heading;
        plan.score += (Mix(variation, meeting) % 1000) / 100.0;
      }
      anyMeets = true;
      if (plan.score > best.score) {
        plan.foreseen = std::move(t.flight);
        best = plan;
      }
    }
  }
  randomState = gameRandom;
  if (anyMeets) return best;

  // Nothing meets the ball in sight: bring the ring to where it will come in.
  Plan wait;
  wait.lostAhead = lostAhead;
  int approach = -1;
  for (size_t j = 0; j < flight.size(); ++j) {
    if (DistanceToCore(flight[j].x, flight[j].y) <= 30) {
      approach = static_cast<int>(j);
      break;
    }
  }
  const int look = approach >= 0 ? approach : static_cast<int>(flight.size()) - 1;
  const int16_t p = NearestTrackPos(track, flight[look].x, flight[look].y);
  const int16_t T = track.length;
  const int16_t middle = PadRing[MIDDLE_SEGMENT].trackPos;
  const int ahead = (((p - middle) % T) + T) % T;
  const int need = ahead <= T / 2 ? ahead : ahead - T;
  wait.delta = static_cast<int16_t>(need >= 0 ? speed : -speed);
  wait.frames = std::min(MAX_TURN_FRAMES, std::abs(need) / speed);
  const size_t shown = std::min<size_t>(flight.size(), 9);
  wait.foreseen.assign(flight.begin(), flight.begin() + static_cast<long>(shown));
  return wait;
}
