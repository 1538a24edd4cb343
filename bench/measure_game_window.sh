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

# wait_for WHAT SECONDS CONDITION [SEEN]: polls the condition (a shell command) until it holds;
# past the deadline, says what it waited for and what SEEN (a command) shows, and fails.
wait_for() {
  local what=$1 seconds=$2 condition=$3 seen=${4:-true} deadline
  deadline=$(($(date +%s%N) + seconds * 1000000000))
  until eval "$condition"; do
    if [ "$(date +%s%N)" -ge "$deadline" ]; then
      echo "measure_game_window.sh: waited $seconds s for $what; saw: $(eval "$seen")" >&2
      exit 1
    fi
    sleep 0.05
  done
}
lines() { if [ -f "$1" ]; then wc -l < "$1"; else echo 0; fi; }
state() { if kill -0 "$1" 2> /dev/null; then echo "is running"; else echo "has ended"; fi; }
# Whether the recording shows the game took this event ("up Enter").
taken() { grep -q "^[0-9]* $1\$" "$work/record"; }

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3> "$work/display" 2> /dev/null &
pids+=($!)
wait_for "Xvfb to name its display" 10 '[ -n "$(head -n1 "$work/display")" ]' \
  'echo "display file: $(cat "$work/display")"'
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
"$game" --scale "$scale" --data "$work/game" --trace "$work/trace" --record "$work/record" \
  > /dev/null &
game_pid=$!
pids+=($game_pid)
window=""
wait_for "the game's window" 15 \
  'window=$(xdotool search --onlyvisible --name "^Brakkel$" 2> /dev/null | head -n1) && [ -n "$window" ]' \
  'echo "no visible window named Brakkel; process $game_pid $(state $game_pid)"'
timeout 10 xdotool windowfocus --sync "$window" ||
  { echo "measure_game_window.sh: waited 10 s for the window $window to take the focus" >&2; exit 1; }
# The program's first keyboard poll is the title menu's, which ignores A.
xdotool key a
wait_for "the title menu to take A" 10 'taken "up A"' 'cat "$work/record"'
echo "  title menu (a key-wait loop): $(cpu_percent $game_pid "$seconds") % of one core"
xdotool key Return  # Start Game; the level-start message's wait takes the release
wait_for "the message to take Enter" 10 'taken "up Enter"' 'cat "$work/record"'
# A key in the message's first half second is thrown away: Space until frames are played.
wait_for "play to begin" 15 'xdotool key space; sleep 0.5; [ "$(lines "$work/trace")" -gt 0 ]' \
  'cat "$work/record"'
xdotool keydown Right
# A lost ball waits for a key: Space every second ends that wait (in play it does nothing).
(for _ in $(seq "$seconds"); do sleep 1; xdotool key space; done) &
pids+=($!)
first=$(lines "$work/trace")
echo "  in play, the pad turning: $(cpu_percent $game_pid "$seconds") % of one core"
# Only the frame loop writes trace lines (in a window, each as it is played): at most 60 a
# second, fewer by the lost-ball waits.
frames=$(($(lines "$work/trace") - first))
xdotool keyup Right
kill "$game_pid" 2> /dev/null || true
wait_for "the game to end on SIGTERM" 10 '! kill -0 $game_pid 2> /dev/null' 'echo "still running"'
wait "$game_pid" 2> /dev/null || true
echo "  frames played: $frames (in $seconds s)"

echo "Bare presenter (scale $scale):"
BRAKKEL_PRESENT_LOG="$work/bare-presents" "$bare" --scale "$scale" --seconds $((seconds + 3)) &
bare_pid=$!
pids+=($bare_pid)
wait_for "120 frames presented" 30 '[ "$(lines "$work/bare-presents")" -ge 120 ]' \
  'echo "$(lines "$work/bare-presents") presents"'
echo "  presenting 60 frames a second: $(cpu_percent $bare_pid "$seconds") % of one core"
wait_for "the bare presenter to end" 30 '! kill -0 $bare_pid 2> /dev/null' 'echo "still running"'
wait $bare_pid
