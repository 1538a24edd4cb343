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
      echo "measure_window.sh: waited $seconds s for $what; saw: $(eval "$seen")" >&2
      exit 1
    fi
    sleep 0.05
  done
}
lines() { if [ -f "$1" ]; then wc -l < "$1"; else echo 0; fi; }
state() { if kill -0 "$1" 2> /dev/null; then echo "is running"; else echo "has ended"; fi; }
# Whether a file has stopped growing: the same number of lines half a second apart.
quiet() {
  local before
  before=$(lines "$1")
  sleep 0.5
  [ "$(lines "$1")" -eq "$before" ]
}

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3> "$work/display" 2> /dev/null &
pids+=($!)
wait_for "Xvfb to name its display" 10 '[ -n "$(head -n1 "$work/display")" ]' \
  'echo "display file: $(cat "$work/display")"'
export DISPLAY=:$(head -n1 "$work/display")

clock_ticks=$(getconf CLK_TCK)
# User and system time of a process, in clock ticks (fields 14 and 15 of /proc/PID/stat).
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# Percent of one core that the process used over the given seconds from now.
cpu_percent() {
  local before after
  before=$(ticks "$1")
  sleep "$2"
  after=$(ticks "$1")
  awk -v t=$((after - before)) -v hz="$clock_ticks" -v s="$2" 'BEGIN {printf "%.1f", 100 * t / (hz * s)}'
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
window=""
wait_for "the probe's window" 15 \
  'window=$(xdotool search --onlyvisible --name "^Brakkel$" 2> /dev/null | head -n1) && [ -n "$window" ]' \
  'echo "no visible window named Brakkel; process $probe_pid $(state $probe_pid)"'
timeout 10 xdotool windowfocus --sync "$window" ||
  { echo "measure_window.sh: waited 10 s for the window $window to take the focus" >&2; exit 1; }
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
