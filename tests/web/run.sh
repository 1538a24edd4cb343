#!/usr/bin/env bash
# The web page in headless Chromium: builds the page where needed (scripts/web.sh --build),
# then runs page_test.mjs. Skips, with exit code 0, where emscripten or Chromium is missing.
# BRAKKEL and BRAKKEL_GAME_DIR name the native executable and its game files (default build/),
# BRAKKEL_WEB_BUILD the web build folder (default build-web/).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
export BRAKKEL="${BRAKKEL:-$root/build/brakkel}"
export BRAKKEL_GAME_DIR="${BRAKKEL_GAME_DIR:-$root/build/run}"
export BRAKKEL_WEB_BUILD="${BRAKKEL_WEB_BUILD:-$root/build-web}"
export BRAKKEL_WEB_PAGE="$BRAKKEL_WEB_BUILD/page"

skip() {
  echo "SKIPPED: the web page test: $*"
  exit 0
}
command -v emcc >/dev/null || skip "no emscripten here (scripts/web.sh installs it)"
command -v chromium >/dev/null || skip "no chromium here (scripts/web.sh installs it)"
command -v node >/dev/null || skip "no node here"
[ -x "$BRAKKEL" ] || { echo "run.sh: no brakkel executable at $BRAKKEL: build the game first" >&2; exit 1; }

if [ ! -d "$here/node_modules/playwright-core" ]; then
  (cd "$here" && npm ci --no-audit --no-fund) ||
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
cd "$here"
exec node --test page_test.mjs
