#!/usr/bin/env bash
# The game under AddressSanitizer and UndefinedBehaviorSanitizer: every test, a short soak of
# seeded random keys, short fuzz runs of the loaders, the script and level set parsers and the
# core's loading of saved states (with clang), and a short soak under valgrind (with valgrind
# and a plain build in build/).
#
#   scripts/robustness.sh                 what CI runs (a few minutes on two cores)
#   SOAK_FRAMES=7000000 SKIP_TESTS=1 SKIP_FUZZ=1 scripts/robustness.sh   a long soak
#
# SOAK_FRAMES    length of the soak script, in frames' worth of logical time (default 150000;
#                menus and message waits take part of it, so fewer frames are played)
# SOAK_SEED      the soak script's seed (default 1)
# VALGRIND_FRAMES  the same for the valgrind soak (default 20000; 0 leaves it out), played
#                by the plain build in PLAIN_BUILD (default build/)
# SOAK_DEADLINE  seconds a soak may take before it is ended and fails as hung (default 300)
# FUZZ_SECONDS   seconds per fuzz target (default 10; 0 leaves fuzzing out)
# SKIP_TESTS=1, SKIP_FUZZ=1  leave those parts out
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)
SOAK_FRAMES=${SOAK_FRAMES:-150000}
SOAK_SEED=${SOAK_SEED:-1}
VALGRIND_FRAMES=${VALGRIND_FRAMES:-20000}
SOAK_DEADLINE=${SOAK_DEADLINE:-300}
FUZZ_SECONDS=${FUZZ_SECONDS:-10}
PLAIN_BUILD=${PLAIN_BUILD:-build}
[ "${SKIP_FUZZ:-0}" = 1 ] && FUZZ_SECONDS=0

scratch=$(mktemp -d "${TMPDIR:-/tmp}/brakkel-robustness-XXXXXX")
# A soak still going when the script stops (a failure, Ctrl+C) goes with the scratch folder.
running=""
trap 'if [ -n "$running" ]; then kill -KILL $running 2>/dev/null || true; fi; rm -rf "$scratch"' EXIT

say() { printf '\n== %s\n' "$*"; }

say "sanitizer build in build-sanitize/"
# Light optimisation and line tables only: the sanitizers' reports keep their file and line,
# and the build takes far less time than with full debug information.
sanitize_flags="-O1 -g1 -DNDEBUG"
cmake -S . -B build-sanitize -DBRAKKEL_SANITIZE=ON -DBRAKKEL_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$sanitize_flags" >/dev/null
cmake --build build-sanitize -j "$jobs"

if [ "${SKIP_TESTS:-0}" != 1 ]; then
  say "every test under the sanitizers"
  # The page is compiled by emcc, not by the sanitizers: its test ran in the plain build.
  (cd build-sanitize && ctest --output-on-failure -j "$jobs" -E '^web_page_in_chromium$')
  ./scripts/skipped.sh build-sanitize
fi

# soak NAME BRAKKEL FRAMES [RUNNER...]: plays a seeded random script headless on a copy of the
# game files; prints the frames played and the memory at the start and at the end of the run.
soak() {
  local name=$1 brakkel=$2 frames=$3
  shift 3
  local dir=$scratch/$name
  mkdir -p "$dir/data"
  cp build-sanitize/run/* "$dir/data/"
  build-sanitize/tools/soak/soak_script "$SOAK_SEED" "$frames" >"$dir/script.txt"
  mkfifo "$dir/trace.fifo"
  # Each in a subshell without the script's EXIT trap, which a signal there before the exec
  # would otherwise run.
  (trap - EXIT; exec tail -n 1 <"$dir/trace.fifo" >"$dir/last_frame.txt") &
  local tail_pid=$!
  (trap - EXIT; exec "$@" "$brakkel" --headless --script "$dir/script.txt" --data "$dir/data" \
    --trace "$dir/trace.fifo" >"$dir/out.txt" 2>"$dir/err.txt") &
  local pid=$! first="" last="" hwm="" rss
  running="$pid $tail_pid"
  local deadline=$((SECONDS + SOAK_DEADLINE)) hung=""
  # The game's own process: under valgrind it is the valgrind process itself. Its memory is
  # sampled until it ends; one still going at the deadline is hung (a loop that never looks
  # at SIGTERM), so SIGKILL follows after a grace.
  while kill -0 "$pid" 2>/dev/null; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      if [ -z "$hung" ]; then
        hung=$SECONDS
        kill -TERM "$pid" 2>/dev/null || true
      elif [ "$SECONDS" -ge "$((hung + 5))" ]; then
        kill -KILL "$pid" 2>/dev/null || true
      fi
    fi
    rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
    if [ -n "$rss" ]; then
      [ -z "$first" ] && [ "$SECONDS" -ge "$((start + 2))" ] && first=$rss
      last=$rss
      hwm=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo "$hwm")
    fi
    sleep 0.5
  done
  local code=0
  wait "$pid" || code=$?
  # A game that ended before it opened the trace leaves the reader waiting for a writer; this
  # opening (read and write, so it never waits itself) lets it go.
  local unblock
  exec {unblock}<>"$dir/trace.fifo"
  exec {unblock}>&-
  wait "$tail_pid" || true
  running=""
  if [ -n "$hung" ]; then
    echo "$name: waited $SOAK_DEADLINE s for the game to end at its script's end; it was still" \
      "running (resident memory ${last:-?} kB) and was ended. Its standard error:" >&2
    tail -n 40 "$dir/err.txt" >&2 2>/dev/null || true
    echo "$name: FAILED" >&2
    return 1
  fi
  local played
  played=$(sed -n 's/^f=\([0-9]*\) .*/\1/p' "$dir/last_frame.txt")
  echo "$name: exit $code, ${played:-0} frames played of $frames frames' worth (seed $SOAK_SEED)"
  echo "$name: resident memory ${first:-?} kB at the start, ${last:-?} kB at the end, peak ${hwm:-?} kB"
  if [ "$code" -ne 0 ] || grep -q -E "ERROR|runtime error|definitely lost|Invalid" "$dir/err.txt"; then
    cat "$dir/err.txt" >&2
    echo "$name: FAILED" >&2
    return 1
  fi
  if grep -q "Thanks for playing" "$dir/out.txt"; then
    echo "$name: the game reached Quit before the script's end"
  fi
  grep -E "ERROR SUMMARY|in use at exit|definitely lost" "$dir/err.txt" || true
}

say "soak under the sanitizers"
start=$SECONDS
# Freed memory waits in the sanitizer's quarantine, by default up to 256 MB of it, which would
# hide whether the game's own memory stays flat; 16 MB still holds many frames' frees.
soak sanitize build-sanitize/brakkel "$SOAK_FRAMES" env ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=16

if [ "$VALGRIND_FRAMES" -gt 0 ]; then
  if command -v valgrind >/dev/null && [ -x "$PLAIN_BUILD/brakkel" ]; then
    say "soak under valgrind (memcheck, full leak check) on $PLAIN_BUILD/brakkel"
    start=$SECONDS
    soak valgrind "$PLAIN_BUILD/brakkel" "$VALGRIND_FRAMES" valgrind --quiet --leak-check=full \
      --show-leak-kinds=definite,indirect,possible --errors-for-leak-kinds=definite,indirect,possible \
      --error-exitcode=3
  else
    say "soak under valgrind left out: needs valgrind and a plain build in build/"
  fi
fi

if [ "$FUZZ_SECONDS" -gt 0 ]; then
  if command -v clang++ >/dev/null; then
    say "fuzz targets in build-fuzz/ (clang, libFuzzer), $FUZZ_SECONDS s each"
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -DBRAKKEL_FUZZ=ON -DBRAKKEL_SANITIZE=ON \
      -DBRAKKEL_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$sanitize_flags" >/dev/null
    cmake --build build-fuzz -j "$jobs" --target asset_files_fuzz palette_fuzz script_fuzz \
      level_set_fuzz state_fuzz
    for target in asset_files palette script level_set state; do
      mkdir -p "$scratch/fuzz/$target"
      # New inputs go to the scratch folder; the kept corpus is only read. The target's own
      # folder goes into it too, since a target that crashes does not remove it.
      # -timeout: an input that runs longer than this is a hang (a load that replays for ever).
      TMPDIR="$scratch/fuzz" build-fuzz/fuzz/${target}_fuzz -max_total_time="$FUZZ_SECONDS" \
        -timeout=60 \
        -print_final_stats=1 -artifact_prefix="$scratch/fuzz/" "$scratch/fuzz/$target" \
        "$root/fuzz/corpus/$target" \
        >"$scratch/fuzz/$target.log" 2>&1 || {
        tail -n 60 "$scratch/fuzz/$target.log" >&2
        echo "fuzz $target: FAILED" >&2
        exit 1
      }
      echo "fuzz $target: $(grep -o 'number_of_executed_units: [0-9]*' "$scratch/fuzz/$target.log"), no failure"
    done
  else
    say "fuzzing left out: needs clang (clang, libclang-rt-14-dev)"
  fi
fi
say "robustness: all clean"
