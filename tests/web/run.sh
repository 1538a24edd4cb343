#!/usr/bin/env bash
# The web page in headless Chromium: builds the page where needed (scripts/web.sh --build),
# then runs page_test.mjs and editor_test.mjs. Skips, with exit code 0, where emscripten or Chromium is missing.
# BRAKKEL and BRAKKEL_GAME_DIR name the native executable and its game files (default build/),
# BRAKKEL_WEB_BUILD the web build folder (default build-web/).
#   run.sh --clean-up   after a run that was killed outright (a ctest timeout): removes its
#                       folder and ends what of it still runs; fails only if it cannot.
#
# A run's temporary files, the browser's too, all go into one folder of its own, removed when
# the run ends. While it runs, $BRAKKEL_WEB_BUILD/page-test-run names the folder, so that it is
# found where the run was killed before it could remove it. What the run starts carries that
# folder's name in its environment (BRAKKEL_WEB_TEST_RUN): Chromium starts its crash handlers
# apart from its own process tree, where a timeout's kill of the tree does not reach them.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
export BRAKKEL="${BRAKKEL:-$root/build/brakkel}"
export BRAKKEL_GAME_DIR="${BRAKKEL_GAME_DIR:-$root/build/run}"
export BRAKKEL_WEB_BUILD="${BRAKKEL_WEB_BUILD:-$root/build-web}"
export BRAKKEL_WEB_PAGE="$BRAKKEL_WEB_BUILD/page"
record="$BRAKKEL_WEB_BUILD/page-test-run"

# The processes of the run whose folder is $1 (a zombie shows no environment: it is gone).
run_processes() {
  grep -lzxF "BRAKKEL_WEB_TEST_RUN=$1" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3 || true
}

# Kills the run's processes and looks again, until none is left; fails after 10 s. Says
# which it found.
end_run() {
  local pids until=$((SECONDS + 10))
  while pids="$(run_processes "$1")" && [ -n "$pids" ]; do
    if [ "$SECONDS" -ge "$until" ]; then
      echo "run.sh: processes of the run in $1 still there 10 s after SIGKILL:" $pids >&2
      return 1
    fi
    echo "run.sh: ending what is left of the run:" $(ps -o pid=,comm= -p "${pids//$'\n'/,}")
    # shellcheck disable=SC2086  # a word a process
    kill -KILL $pids 2>/dev/null || true
    sleep 0.05
  done
}

# Ends and removes the run that $record names, one killed before it could do so itself.
clean_up_killed_run() {
  [ -f "$record" ] || return 0
  local folder status=0
  folder="$(cat "$record")"
  case "$folder" in
    */brakkel-web-test-*) ;;
    *) echo "run.sh: $record names $folder, not a run's folder: left as it is" >&2; return 1 ;;
  esac
  echo "run.sh: the run in $folder was killed before it ended: removing it"
  end_run "$folder" || status=1
  rm -rf "$folder"
  rm -f "$record"
  return "$status"
}

if [ "${1:-}" = "--clean-up" ]; then
  clean_up_killed_run
  exit
fi

skip() {
  echo "SKIPPED: the web page test: $*"
  exit 0
}
command -v emcc >/dev/null || skip "no emscripten here (scripts/web.sh installs it)"
command -v chromium >/dev/null || skip "no chromium here (scripts/test.sh installs it)"
command -v node >/dev/null || skip "no node here"
[ -x "$BRAKKEL" ] || { echo "run.sh: no brakkel executable at $BRAKKEL: build the game first" >&2; exit 1; }

mkdir -p "$BRAKKEL_WEB_BUILD"
clean_up_killed_run
work="$(mktemp -d "${TMPDIR:-/tmp}/brakkel-web-test-XXXXXX")"
echo "$work" > "$record"
finish() {
  local status=$?
  trap - EXIT HUP INT TERM
  export -n BRAKKEL_WEB_TEST_RUN  # the search for the run's processes is none of them
  end_run "$work" || status=1
  rm -rf "$work"
  rm -f "$record"
  exit "$status"
}
trap finish EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
export BRAKKEL_WEB_TEST_RUN="$work" TMPDIR="$work"

cd "$here"
if [ ! -d node_modules/playwright-core ]; then
  npm ci --no-audit --no-fund ||
    { echo "run.sh: cannot install playwright-core from tests/web/package-lock.json" >&2; exit 1; }
fi
# A page whose background picture cannot be read (a folder in its place): the stop report.
export BRAKKEL_BROKEN_GAME_DIR="$BRAKKEL_WEB_BUILD/broken-files"
export BRAKKEL_WEB_BROKEN_PAGE="$BRAKKEL_WEB_BUILD/broken-page"
rm -rf "$BRAKKEL_BROKEN_GAME_DIR" "$BRAKKEL_WEB_BROKEN_PAGE"
mkdir -p "$BRAKKEL_BROKEN_GAME_DIR"
cp "$BRAKKEL_GAME_DIR"/*.raw "$BRAKKEL_GAME_DIR"/*.fnt "$BRAKKEL_GAME_DIR"/*.pal "$BRAKKEL_BROKEN_GAME_DIR"/
rm "$BRAKKEL_BROKEN_GAME_DIR/fundo.raw"
mkdir "$BRAKKEL_BROKEN_GAME_DIR/fundo.raw"
: > "$BRAKKEL_BROKEN_GAME_DIR/fundo.raw/not-a-picture"
BRAKKEL_GAME_DIR="$BRAKKEL_BROKEN_GAME_DIR" "$root/scripts/web.sh" --build
cp -r "$BRAKKEL_WEB_PAGE" "$BRAKKEL_WEB_BROKEN_PAGE"
# The page itself, last, so that the web build is left with the real game files.
"$root/scripts/web.sh" --build
# Chromium keeps its crash reports and caches under the user's folders: here, the run's own.
# Then the level editor, on the same page.
XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" node page_test.mjs
XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" node editor_test.mjs
