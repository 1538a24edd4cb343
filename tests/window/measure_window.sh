#!/bin/bash
# Measures the window host under Xvfb: its processor use while drawing 60 frames a second and
# while idle in a key-wait loop, and the spread of its frame intervals; and beside it, in the
# same run, a bare presenter that only converts and presents a picture each frame.
# Usage: tests/window/measure_window.sh BUILD_DIR [SECONDS] [SCALE]
set -euo pipefail

build=${1:?usage: measure_window.sh BUILD_DIR [SECONDS] [SCALE]}
seconds=${2:-10}
scale=${3:-3}
probe=$build/tests/window/window_probe
bare=$build/tests/window/bare_presenter
for tool in Xvfb xdotool; do
  command -v $tool > /dev/null || { echo "measure_window.sh: needs $tool" >&2; exit 1; }
done

name=measure_window.sh
# shellcheck source=tests/window/measure_common.sh
source "$(dirname "$0")/measure_common.sh"
# Whether a file has stopped growing: the same number of lines half a second apart.
quiet() {
  local before
  before=$(lines "$1")
  sleep 0.5
  [ "$(lines "$1")" -eq "$before" ]
}

# Frame intervals between the lines FIRST and LAST of a present log ("begin end" in monotonic
# ns, one present a line), by the begin times (COLUMN 1) or by the end times (COLUMN 2).
intervals() {
  sed -n "$2,$3p" "$1" | awk -v frame=16.746773 -v column="$4" '
    NR > 1 { d = ($column - last) / 1e6; n++; sum += d; if (d < lo || n == 1) lo = d; if (d > hi) hi = d
             e = d - frame; if (e < 0) e = -e; if (e <= 1) good++ }
    { last = $column }
    END { printf "%d intervals, mean %.3f ms, min %.3f, max %.3f, within 1 ms of 16.747: %.2f %%",
                 n, sum / n, lo, hi, 100 * good / n }'
}

echo "Window host (window_probe, scale $scale), $seconds s per phase:"
mkdir "$work/probe"
BRAKKEL_PRESENT_LOG="$work/probe/presents" "$probe" --scale "$scale" --data "$work/probe" \
  > /dev/null &
probe_pid=$!
pids+=($probe_pid)
find_window $probe_pid
# Past the start: two seconds of frames presented.
wait_for "120 frames presented" 30 '[ "$(lines "$work/probe/presents")" -ge 120 ]' \
  'echo "$(lines "$work/probe/presents") presents"'
first=$(wc -l < "$work/probe/presents")
echo "  drawing 60 frames a second: $(cpu_percent $probe_pid "$seconds") % of one core"
last=$(wc -l < "$work/probe/presents")
echo "  frame intervals, presents begun:   $(intervals "$work/probe/presents" $((first + 1)) "$last" 1)"
echo "  frame intervals, presents shown:   $(intervals "$work/probe/presents" $((first + 1)) "$last" 2)"
xdotool key space  # the probe waits for a key the way a menu does
wait_for "the probe to take Space" 10 'grep -q " key 20$" "$work/probe/probe-keys.log"' \
  'tail -n3 "$work/probe/probe-keys.log"'
# The wait draws its box once; then nothing is presented.
wait_for "the presents to stop" 10 'quiet "$work/probe/presents"' \
  'echo "$(lines "$work/probe/presents") presents"'
echo "  idle in a key-wait loop: $(cpu_percent $probe_pid "$seconds") % of one core"
xdotool key Escape
wait_for "the probe to end on Esc" 10 '! kill -0 $probe_pid 2> /dev/null' 'echo "still running"'
wait $probe_pid

echo "Bare presenter (scale $scale):"
BRAKKEL_PRESENT_LOG="$work/bare-presents" "$bare" --scale "$scale" --seconds $((seconds + 3)) &
bare_pid=$!
pids+=($bare_pid)
wait_for "120 frames presented" 30 '[ "$(lines "$work/bare-presents")" -ge 120 ]' \
  'echo "$(lines "$work/bare-presents") presents"'
first=$(wc -l < "$work/bare-presents")
echo "  presenting 60 frames a second: $(cpu_percent $bare_pid "$seconds") % of one core"
last=$(wc -l < "$work/bare-presents")
echo "  frame intervals, presents begun:   $(intervals "$work/bare-presents" $((first + 1)) "$last" 1)"
echo "  frame intervals, presents shown:   $(intervals "$work/bare-presents" $((first + 1)) "$last" 2)"
wait_for "the bare presenter to end" 30 '! kill -0 $bare_pid 2> /dev/null' 'echo "still running"'
wait $bare_pid
