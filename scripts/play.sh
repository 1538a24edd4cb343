#!/usr/bin/env bash
# Sets up what playing needs (scripts/setup.sh play: the packages for the game, the game and its
# files, no tests), and starts the game in the folder that holds its files. While it works it
# shows one line saying what it is doing; the set-up's own output shows only when it fails.
set -euo pipefail
cd "$(dirname "$0")/.."

log=$(mktemp "${TMPDIR:-/tmp}/brakkel-play-XXXXXX")
trap 'rm -f "$log"' EXIT
# On a terminal the line is rewritten in place and cleared at the end; elsewhere each new
# stage is a line of its own.
tty=0
[ -t 1 ] && tty=1
set +e
./scripts/setup.sh play 2>&1 | tee "$log" | awk -v tty="$tty" '
  function say(text) {
    if (text == said) return
    said = text
    if (tty) printf "\r%s\033[K", text; else print text
    fflush()
  }
  /^Installing: / { sub(/^Installing: /, ""); say("play.sh: installing " $0 " ..."); next }
  /^-- / { say("play.sh: configuring the build in build/ ..."); next }
  /^\[ *[0-9]+%\]/ {
    percent = $0; sub(/^\[ */, "", percent); sub(/%\].*/, "", percent)
    say("play.sh: building the game in build/" (tty ? " (" percent "%)" : "") " ...")
  }
  END { if (tty && said != "") printf "\r\033[K" }'
status=${PIPESTATUS[0]}
set -e
if [ "$status" -ne 0 ]; then
  cat "$log" >&2
  echo "play.sh: the set-up failed (exit $status); its output is above" >&2
  exit "$status"
fi
rm -f "$log"
trap - EXIT

cd build/run
exec ../brakkel "$@"
