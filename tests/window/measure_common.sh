# What the window measuring scripts share (sourced by tests/window/measure_window.sh and
# bench/measure_game_window.sh): a scratch folder and the processes to end with the script,
# waits on conditions with deadlines, a private X server, and processor use.
# The sourcing script sets `name` (for its messages) first.

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  wait 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

now_ns() { date +%s%N; }
# wait_for WHAT SECONDS CONDITION [SEEN]: polls the condition (a shell command) until it holds;
# past the deadline, says what it waited for and what SEEN (a command) shows, and fails.
wait_for() {
  local what=$1 seconds=$2 condition=$3 seen=${4:-true} deadline
  deadline=$(($(now_ns) + seconds * 1000000000))
  until eval "$condition"; do
    if [ "$(now_ns)" -ge "$deadline" ]; then
      echo "$name: waited $seconds s for $what; saw: $(eval "$seen")" >&2
      exit 1
    fi
    sleep 0.05
  done
}
# within MS CONDITION: whether the condition comes to hold within MS milliseconds.
within() {
  local deadline=$(($(now_ns) + $1 * 1000000))
  until eval "$2"; do
    [ "$(now_ns)" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}
lines() { if [ -f "$1" ]; then wc -l < "$1"; else echo 0; fi; }
state() { if kill -0 "$1" 2> /dev/null; then echo "is running"; else echo "has ended"; fi; }

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3> "$work/display" 2> /dev/null &
pids+=($!)
wait_for "Xvfb to name its display" 10 '[ -n "$(head -n1 "$work/display")" ]' \
  'echo "display file: $(cat "$work/display")"'
export DISPLAY=:$(head -n1 "$work/display")

# find_window PID: sets `window` to the visible window named Brakkel and gives it the focus.
find_window() {
  window=""
  wait_for "the window of process $1" 15 \
    'window=$(xdotool search --onlyvisible --name "^Brakkel$" 2> /dev/null | head -n1) && [ -n "$window" ]' \
    'echo "no visible window named Brakkel; process $1 $(state $1)"'
  timeout 10 xdotool windowfocus --sync "$window" ||
    { echo "$name: waited 10 s for the window $window to take the focus" >&2; exit 1; }
}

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
