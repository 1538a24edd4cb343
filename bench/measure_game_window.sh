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

name=measure_game_window.sh
# shellcheck source=tests/window/measure_common.sh
source "$(dirname "$0")/../tests/window/measure_common.sh"
# The recording so far: until the game ends it is the hidden file beside the recording's name
# (written whole or not at all), flushed at each event.
recording() { cat "$work"/.record.* 2> /dev/null || true; }
# Whether the recording shows the game took this event ("up Enter").
taken() { recording | grep -q "^[0-9]* $1\$"; }

# A copy of the game's files, so the run folder stays as built.
cp -r "$build/run" "$work/game"
echo "Game in a window (brakkel, scale $scale), $seconds s per phase:"
"$game" --scale "$scale" --data "$work/game" --trace "$work/trace" --record "$work/record" \
  > /dev/null &
game_pid=$!
pids+=($game_pid)
find_window $game_pid
# The program's first keyboard poll is the title menu's, which ignores A.
xdotool key a
wait_for "the title menu to take A" 10 'taken "up A"' 'recording'
echo "  title menu (a key-wait loop): $(cpu_percent $game_pid "$seconds") % of one core"
xdotool key Return  # Start Game; the level-start message's wait takes the release
wait_for "the message to take Enter" 10 'taken "up Enter"' 'recording'
# A key in the message's first half second is thrown away: Space, and again if no frame has
# been played half a second after it.
playing() { [ "$(lines "$work/trace")" -gt 0 ]; }
wait_for "play to begin" 15 'xdotool key space; within 500 playing' 'recording'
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
