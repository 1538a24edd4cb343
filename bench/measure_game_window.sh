#!/bin/bash
# Processor use of the real game in a window under Xvfb at 60 frames a second, in play on
# level 1 with the pad turning, and beside it in the same run a bare presenter that only
# converts and presents a picture each frame (tests/window/bare_presenter).
# Usage: bench/measure_game_window.sh BUILD_DIR [SECONDS] [SCALE]
set -euo pipefail

build=${1:?usage: measure_game_window.sh BUILD_DIR [SECONDS] [SCALE]}
seconds=${2:-10}
scale=${3:-3}
game=$build/brakkel
bare=$build/tests/window/bare_presenter
for tool in Xvfb xdotool; do
  command -v $tool > /dev/null || { echo "measure_game_window.sh: needs $tool" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  wait 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3> "$work/display" 2> /dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=:$(head -n1 "$work/display")

clock_ticks=$(getconf CLK_TCK)
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
cpu_percent() {
  local before after
  before=$(ticks "$1")
  sleep "$2"
  after=$(ticks "$1")
  awk -v t=$((after - before)) -v hz="$clock_ticks" -v s="$2" 'BEGIN {printf "%.1f", 100 * t / (hz * s)}'
}

# A copy of the game's files, so the run folder stays as built.
cp -r "$build/run" "$work/game"
echo "Game in a window (brakkel, scale $scale), $seconds s per phase:"
"$game" --scale "$scale" --data "$work/game" --trace "$work/trace" > /dev/null &
game_pid=$!
pids+=($game_pid)
window=""
for _ in $(seq 200); do
  window=$(xdotool search --onlyvisible --name '^Brakkel$' 2> /dev/null | head -n1) && [ -n "$window" ] && break
  sleep 0.05
done
[ -n "$window" ] || { echo "measure_game_window.sh: no game window" >&2; exit 1; }
xdotool windowfocus --sync "$window"
sleep 1
echo "  title menu (a key-wait loop): $(cpu_percent $game_pid "$seconds") % of one core"
xdotool key Return  # Start Game
sleep 1
xdotool key space   # ends the level-start message
sleep 0.5
xdotool keydown Right
# A lost ball waits for a key: Space every second ends that wait (in play it does nothing).
(for _ in $(seq "$seconds"); do sleep 1; xdotool key space; done) &
pids+=($!)
echo "  in play, the pad turning: $(cpu_percent $game_pid "$seconds") % of one core"
xdotool keyup Right
kill "$game_pid" 2> /dev/null || true
wait "$game_pid" 2> /dev/null || true
# Only the frame loop writes trace lines, so the trace holds the frames of play: at most
# 60 a second of the SECONDS + 0.5 s, fewer by the lost-ball waits.
frames=$(wc -l < "$work/trace")
echo "  frames played: $frames (in about $seconds.5 s)"

echo "Bare presenter (scale $scale):"
"$bare" --scale "$scale" --seconds $((seconds + 3)) &
bare_pid=$!
pids+=($bare_pid)
sleep 2
echo "  presenting 60 frames a second: $(cpu_percent $bare_pid "$seconds") % of one core"
wait $bare_pid
