#!/usr/bin/env bash
# The game in a browser: installs what is missing for it (scripts/setup.sh web: the build
# tools and emscripten; no tests), builds the game's files and icon natively, builds the page
# into build-web/page and serves it on 127.0.0.1, printing the address. While it sets up and
# builds it shows one line saying what it is doing; their output shows only when they fail.
#   scripts/web.sh [--port N]   all of that (default port 8080)
#   scripts/web.sh --build      only build the page, installing nothing; BRAKKEL_GAME_DIR names
#                               the game files (default build/run), BRAKKEL_WEB_BUILD the build
#                               folder (default build-web); the favicon is the icon the native
#                               build beside BRAKKEL (default build/brakkel) drew in its icons/
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

port=8080
build_only=0
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build_only=1 ;;
    --port)
      [ $# -ge 2 ] || { echo "web.sh: --port needs a number" >&2; exit 2; }
      port="$2"
      shift
      ;;
    *) echo "web.sh: unknown option $1 (use --build or --port N)" >&2; exit 2 ;;
  esac
  shift
done

# quietly WHAT COMMAND...: runs the command with its output held in a file, saying on one line
# what it is doing (on a terminal, rewritten in place); all of the output if it fails.
quietly() {
  local what=$1 log status
  shift
  log=$(mktemp "${TMPDIR:-/tmp}/brakkel-web-XXXXXX")
  local tty=0
  [ -t 1 ] && tty=1
  set +e
  "$@" 2>&1 | tee "$log" | awk -v tty="$tty" -v what="$what" '
    function say(text) {
      if (text == said) return
      said = text
      if (tty) printf "\r%s\033[K", text; else print text
      fflush()
    }
    BEGIN { say("web.sh: " what " ...") }
    /^Installing: / { sub(/^Installing: /, ""); say("web.sh: installing " $0 " ..."); next }
    /^\[ *[0-9]+%\]/ && tty {
      percent = $0; sub(/^\[ */, "", percent); sub(/%\].*/, "", percent)
      say("web.sh: " what " (" percent "%) ...")
    }
    END { if (tty) printf "\r\033[K" }'
  status=${PIPESTATUS[0]}
  set -e
  if [ "$status" -ne 0 ]; then
    cat "$log" >&2
    echo "web.sh: $what failed (exit $status); its output is above" >&2
  fi
  rm -f "$log"
  return "$status"
}

game_dir="${BRAKKEL_GAME_DIR:-$root/build/run}"
icon_dir="$(dirname "${BRAKKEL:-$root/build/brakkel}")/icons/hicolor"
web_build="${BRAKKEL_WEB_BUILD:-$root/build-web}"

if [ "$build_only" -eq 0 ]; then
  # The native build: the game's files and its icon, which the page carries.
  quietly "setting up and building the game's files in build/" ./scripts/setup.sh web
fi

command -v emcc >/dev/null || { echo "web.sh: no emcc: run scripts/web.sh without --build" >&2; exit 1; }
# emcc runs its JS tools with node; a node other than Debian's finds Debian's acorn here.
[ -d /usr/share/nodejs ] && export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
build_page() {
  emcmake cmake -S "$root" -B "$web_build" -DCMAKE_BUILD_TYPE=Release \
    -DBRAKKEL_WEB_GAME_DIR="$game_dir" -DBRAKKEL_WEB_ICON_DIR="$icon_dir" &&
    cmake --build "$web_build" --target brakkel_web -j "$(nproc)"
}
quietly "building the page in $web_build" build_page
echo "The page is in $web_build/page"

[ "$build_only" -eq 1 ] && exit 0
exec node hosts/web/serve.mjs "$web_build/page" "$port"
