#include "tools/autoplay/aim.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "game/pad_ring.h"

namespace {

// How far ahead the ball is followed before it meets the ring, and after it has left it.
constexpr int SIGHT_FRAMES = 260;
constexpr int AFTER_FRAMES = 200;
// Half the ring in either direction covers every place a segment can be brought to.
constexpr int MAX_TURN_FRAMES = 46;

constexpr double LOST_SCORE = -1000;

BallAt Ball(const PlayModel& m) { return {m.ballX, m.ballY, m.ballDX, m.ballDY}; }

// Distance from a point to the core's rectangle (0 inside it).
double DistanceToCore(double x, double y) {
  const double dx = std::max({110.0 - x, 0.0, x - 211.0});
  const double dy = std::max({100.0 - y, 0.0, y - 136.0});
  return std::hypot(dx, dy);
}

// The worth of one block hit for the player: blocks taken away most, a chain grown more than
// one begun, lit blocks put out against it. The numbers only order the choices.
double HitWorth(const PlayModel& before, const FrameEvents& ev) {
  if (ev.blockRow == 0) return 0;
  if (ev.blockValue > 4) return -1;  // a lit block only bounces the ball
  double worth = 30.0 * ev.removed - 6.0 * ev.darkened;
  if (ev.removed == 0) {
    // Lit: better when it follows a block of its own colour.
    int same = 0;
    for (int e = 1; e <= before.chainLength; ++e) {
      const ChainEntry c = before.chain[e];
      same += before.field[c.row][c.column] == ev.blockValue + 4;
    }
    worth += same > 0 ? 10 : 4;
  }
  return worth;
}

// The frames the ring needs to bring some segment to track position p, from the plan's
// pad as it stands after its turning.
int FramesToReach(const PlayModel& pad, int16_t p, int16_t speed) {
  const int16_t T = pad.track->length[0];
  const int16_t first = pad.trackPos[1];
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
  for (int16_t p = 0; p < track.length[0]; ++p) {
    const double dx = x - (track.places[0][p].screenX + 5);
    const double dy = y - (track.places[0][p].screenY + 5);
    const double d = dx * dx + dy * dy;
    if (d < bestD) bestD = d, best = p;
  }
  return best;
}

// Follows the ball from the frame after a meeting: the blocks it hits are worth what they do
// for the player; it ends where the ball comes back to the ring, scored by whether the ring,
// standing where the plan leaves it, can get there in time.
double FollowAfterMeeting(PlayModel m, const Plan& plan, int fromFrame) {
  double score = 0;
  double weight = 1;
  for (int k = 0; k < AFTER_FRAMES; ++k) {
    const PlayModel before = m;
    const FrameEvents ev = m.Step(plan.DeltaAt(fromFrame + k), true);
    if (ev.lost) return score + LOST_SCORE * (k < 12 ? 1 : 0.5);
    if (ev.emptied) return score + 2000;
    if (ev.blockRow != 0) {
      score += weight * HitWorth(before, ev);
      weight *= 0.7;
      if (m.BlocksLeft() == 0) return score + 2000;
    }
    // Back at the ring, coming in, after the pause.
    if (k > PAD_HIT_PAUSE && DistanceToCore(m.ballX, m.ballY) <= 30) {
      const double toCore = DistanceToCore(m.ballX + m.ballDX, m.ballY + m.ballDY) -
                            DistanceToCore(m.ballX, m.ballY);
      if (toCore < 0) {
        const int16_t p = NearestTrackPos(*m.track, m.ballX, m.ballY);
        const int need = FramesToReach(m, p, m.settings.padSpeed);
        const int slack = k - need;
        if (slack < 0) return score - 200;
        return score + std::min(slack, 20) * 0.5 - (score == 0 ? 3 : 0);
      }
    }
  }
  return score - (score == 0 ? 3 : 0);
}

uint32_t Mix(uint32_t a, uint32_t b) {
  uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

}  // namespace

Plan ChoosePlan(const PlayModel& now, uint32_t variation) {
  // The ball's own flight is the same whatever the ring does, until a segment meets it.
  std::vector<PlayModel> before;  // the state at the start of each frame
  std::vector<BallAt> foreseen;
  int lostAt = -1;
  PlayModel ball = now;
  for (int j = 0; j < SIGHT_FRAMES; ++j) {
    before.push_back(ball);
    foreseen.push_back(Ball(ball));
    const FrameEvents ev = ball.Step(0, true);
    if (ev.lost || ev.emptied) {
      lostAt = ev.lost ? j : -1;
      break;
    }
  }
  foreseen.push_back(Ball(ball));
  const int sight = static_cast<int>(before.size());
  const int16_t speed = now.settings.padSpeed;

  Plan best;
  best.score = -1e18;
  bool anyMeets = false;
  // One meeting (its frame, the segment, its place) gives one bounce, whichever plan made it.
  std::map<std::tuple<int, int, int16_t, int16_t, int16_t>, double> worthOfMeeting;
  for (int dir = -1; dir <= 1; dir += 2) {
    for (int turn = (dir < 0 ? 1 : 0); turn <= MAX_TURN_FRAMES; ++turn) {
      Plan plan;
      plan.delta = static_cast<int16_t>(dir * speed);
      plan.frames = turn;
      PlayModel pad = now;
      int segment = 0;
      int j = 0;
      PlayModel padBefore = pad;
      for (; j < sight; ++j) {
        padBefore = pad;
        segment = pad.MovePad(plan.DeltaAt(j), before[j].ballX, before[j].ballY);
        if (segment != 0) break;
      }
      if (segment == 0) continue;
      // A segment that meets the ball at the wall's edge of the core comes too late.
      if (lostAt >= 0 && j >= lostAt) continue;
      plan.meetFrame = j;
      const auto key = std::make_tuple(j, segment, pad.placed[segment].normalAngle,
                                       pad.placed[segment].screenX, pad.placed[segment].screenY);
      auto found = worthOfMeeting.find(key);
      if (found == worthOfMeeting.end()) {
        PlayModel meeting = before[j];
        for (int i = 1; i <= PAD_SEGMENTS; ++i) {
          meeting.trackPos[i] = padBefore.trackPos[i];
          meeting.placed[i] = padBefore.placed[i];
        }
        meeting.padRadius = padBefore.padRadius;
        meeting.padHitCountdown = padBefore.padHitCountdown;
        const FrameEvents ev = meeting.Step(plan.DeltaAt(j));
        double worth = ev.padTouch == 0 ? LOST_SCORE : FollowAfterMeeting(meeting, plan, j + 1);
        found = worthOfMeeting.emplace(key, worth).first;
      }
      plan.score = found->second - 0.02 * turn;
      if (variation != 0) {
        plan.score += (Mix(variation, static_cast<uint32_t>(j * 64 + segment)) % 1000) / 100.0;
      }
      anyMeets = true;
      if (plan.score > best.score) {
        plan.foreseen.assign(foreseen.begin(), foreseen.begin() + j + 1);
        best = plan;
      }
    }
  }
  if (anyMeets) return best;

  // Nothing meets the ball in sight: bring the ring to where it will come in.
  Plan wait;
  wait.lostAhead = lostAt >= 0;
  int approach = -1;
  for (int j = 0; j < sight; ++j) {
    if (DistanceToCore(before[j].ballX, before[j].ballY) <= 30) {
      approach = j;
      break;
    }
  }
  const int look = approach >= 0 ? approach : sight - 1;
  const int16_t p = NearestTrackPos(*now.track, before[look].ballX, before[look].ballY);
  const int16_t T = now.track->length[0];
  const int16_t middle = now.trackPos[MIDDLE_SEGMENT];
  const int ahead = (((p - middle) % T) + T) % T;
  const int need = ahead <= T / 2 ? ahead : ahead - T;
  wait.delta = static_cast<int16_t>(need >= 0 ? speed : -speed);
  wait.frames = std::min(MAX_TURN_FRAMES, std::abs(need) / speed);
  const int shown = std::min(sight, 8);
  wait.foreseen.assign(foreseen.begin(), foreseen.begin() + shown + 1);
  return wait;
}
