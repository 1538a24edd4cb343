#!/usr/bin/env bash
# Installs the Debian packages that are missing for what is asked, and builds it into build/
# (the game's files into build/run/).
#   scripts/setup.sh        everything, for the tests (scripts/test.sh): every package below, and
#                           every target with the tests
#   scripts/setup.sh play   only what playing needs (scripts/play.sh): the game and its files
#   scripts/setup.sh web    what the page needs (scripts/web.sh): the game's files and icon for
#                           it, and emscripten to build it
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-all}
case "$what" in
  all | play | web) ;;
  *) echo "setup.sh: unknown set-up $what (use play, web, or nothing for everything)" >&2; exit 2 ;;
esac

# Playing: the compiler and build tools, SDL2 (with X11 for the window) and libpng.
play_packages=(g++ cmake make pkg-config libsdl2-dev libx11-dev libpng-dev)
# The page: emscripten, whose node also serves it.
web_packages=(emscripten)
# The tests: GoogleTest and Google Benchmark; Xvfb, xauth and xdotool for the window's tests;
# clang and its runtime for the fuzzers, valgrind for the soak; Chromium for the page's test;
# desktop-file-utils, man-db and dpkg-dev for the tests of the desktop entry, the manual page
# and the Debian package (cpack reads its dependencies with dpkg-shlibdeps); retroarch,
# retroarch-dev and dbus-daemon for the libretro core's header and its tests in RetroArch;
# pulseaudio: a sound output on a null sink that plays at real speed without a sound card, so
# that the RetroArch test sees the core paced by its audio.
test_packages=(libgtest-dev libbenchmark-dev xvfb xauth xdotool clang libclang-rt-14-dev valgrind
               chromium desktop-file-utils man-db dpkg-dev retroarch retroarch-dev dbus-daemon
               pulseaudio)
# lintian and appstream: the tests that the Debian packages and the AppStream metadata pass them.
test_packages+=(lintian appstream)
# kodi, kodi-game-libretro and libxml2-utils (xmllint): the Kodi add-on's tests, its files and
# the add-on started in Kodi.
test_packages+=(kodi kodi-game-libretro libxml2-utils)

packages=("${play_packages[@]}")
case "$what" in
  web) packages+=("${web_packages[@]}") ;;
  all) packages+=("${web_packages[@]}" "${test_packages[@]}") ;;
esac
# The browser test's driver comes from npm; Debian's node and npm only where none is there
# (a node from elsewhere and Debian's npm would clash).
if [ "$what" != play ]; then
  command -v node >/dev/null || packages+=(nodejs)
fi
if [ "$what" = all ]; then
  command -v npm >/dev/null || packages+=(npm)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
fi

if [ "$what" = all ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRAKKEL_TESTS=ON ${BRAKKEL_CMAKE_ARGS:-}
  cmake --build build -j "$(nproc)"
  exit
fi
# A build that is only played leaves the tests out, unless the tests set it up before: then
# it keeps them, and only the game's own targets are built.
tests=()
[ -f build/CMakeCache.txt ] || tests=(-DBRAKKEL_TESTS=OFF)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${tests[@]}" ${BRAKKEL_CMAKE_ARGS:-}
targets=(brakkel game_files)
[ "$what" = web ] && targets=(game_files icons)
cmake --build build -j "$(nproc)" --target "${targets[@]}"
