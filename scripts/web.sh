#!/usr/bin/env bash
# The game in a browser: installs what is missing (emscripten, and for the browser test
# Chromium and playwright-core), builds the game natively for its files, builds the page into
# build-web/page and serves it on 127.0.0.1, printing the address.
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

install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
}

game_dir="${BRAKKEL_GAME_DIR:-$root/build/run}"
icon_dir="$(dirname "${BRAKKEL:-$root/build/brakkel}")/icons/hicolor"
web_build="${BRAKKEL_WEB_BUILD:-$root/build-web}"

if [ "$build_only" -eq 0 ]; then
  ./scripts/setup.sh  # the native build: the game's files, and the headless host for the test
  install_missing emscripten chromium
  command -v npm >/dev/null || install_missing npm
  if [ ! -d tests/web/node_modules/playwright-core ]; then
    (cd tests/web && npm ci --no-audit --no-fund)
  fi
fi

command -v emcc >/dev/null || { echo "web.sh: no emcc: run scripts/web.sh without --build" >&2; exit 1; }
# emcc runs its JS tools with node; a node other than Debian's finds Debian's acorn here.
[ -d /usr/share/nodejs ] && export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
emcmake cmake -S "$root" -B "$web_build" -DCMAKE_BUILD_TYPE=Release \
  -DBRAKKEL_WEB_GAME_DIR="$game_dir" -DBRAKKEL_WEB_ICON_DIR="$icon_dir" >/dev/null
cmake --build "$web_build" --target brakkel_web -j "$(nproc)"
echo "The page is in $web_build/page"

[ "$build_only" -eq 1 ] && exit 0
exec node hosts/web/serve.mjs "$web_build/page" "$port"
