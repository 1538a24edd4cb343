#!/usr/bin/env bash
# Sets up, builds and starts the game in the folder that holds its files. The set-up's output
# shows only when it installs or builds something, or fails; an up-to-date build says nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

log=$(mktemp "${TMPDIR:-/tmp}/brakkel-play-XXXXXX")
trap 'rm -f "$log"' EXIT
# What CMake and make print when there is nothing to do is held back; the first line of real
# work lets it out, and everything after it goes straight through.
quiet='^-- (Configuring done|Generating done|Build files have been written to)|^\[ *[0-9]+%\] Built target |^Consolidate compiler generated dependencies of target |^make(\[[0-9]+\])?: (Entering|Leaving) directory'
set +e
./scripts/setup.sh 2>&1 | tee "$log" | awk -v quiet="$quiet" '
  $0 ~ quiet { held = held $0 "\n"; next }
  { printf "%s", held; held = ""; shown = 1; print; fflush() }
  END { if (shown) printf "%s", held; exit shown ? 0 : 3 }'
statuses=("${PIPESTATUS[@]}")
set -e
if [ "${statuses[0]}" -ne 0 ]; then
  [ "${statuses[2]}" -eq 0 ] || cat "$log" >&2  # nothing of it was shown yet
  echo "play.sh: the set-up failed (exit ${statuses[0]})" >&2
  exit "${statuses[0]}"
fi
rm -f "$log"
trap - EXIT

cd build/run
exec ../brakkel "$@"
