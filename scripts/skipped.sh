#!/usr/bin/env bash
# Why each test of the last ctest run in BUILD_DIR skipped itself: ctest's summary shows only
# "(Skipped)", the reason is in the test's own output (GTEST_SKIP() << "why").
#   scripts/skipped.sh BUILD_DIR
set -euo pipefail
log="${1:?usage: scripts/skipped.sh BUILD_DIR}/Testing/Temporary/LastTest.log"
[ -f "$log" ] || { echo "skipped.sh: no $log: run ctest there first" >&2; exit 1; }
awk '
  /^"[^"]*" start time:/ { name = $0; sub(/^"/, "", name); sub(/" start time:.*/, "", name); next }
  / Skipped$/ && name != "" { reading = 1; why = ""; next }
  reading && /^\[  SKIPPED \]/ {
    print "Skipped " name ": " (why == "" ? "(the test gave no reason)" : why)
    reading = 0; next
  }
  reading { why = why (why == "" ? "" : " ") $0 }
' "$log"
