#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, where they are missing, and
# builds the game into build/ (the game's files into build/run/).
set -euo pipefail
cd "$(dirname "$0")/.."

# desktop-file-utils, man-db and dpkg-dev: the tests of the desktop entry, the manual page and
# the Debian package (cpack reads its dependencies with dpkg-shlibdeps); retroarch,
# retroarch-dev and dbus-daemon: the libretro core's header and its tests in RetroArch; kodi,
# kodi-game-libretro and libxml2-utils (xmllint): the Kodi add-on's tests, its files and the
# add-on started in Kodi.
packages=(g++ cmake make pkg-config libsdl2-dev libx11-dev libpng-dev libgtest-dev libbenchmark-dev
          xvfb xauth xdotool clang libclang-rt-14-dev valgrind emscripten chromium
          desktop-file-utils man-db dpkg-dev retroarch retroarch-dev dbus-daemon
          kodi kodi-game-libretro libxml2-utils)
# The browser test's driver comes from npm; Debian's node and npm only where none is there
# (a node from elsewhere and Debian's npm would clash).
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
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

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo ${BRAKKEL_CMAKE_ARGS:-}
cmake --build build -j "$(nproc)"
