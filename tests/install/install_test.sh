#!/usr/bin/env bash
# The game installed: into a prefix by cmake --install, and as a Debian package by cpack and
# dpkg. One part a call:
#   install_test.sh prefix    the installed files where they belong; the installed game, from
#                             an empty folder, plays headless to the build's pictures and
#                             leaves the folder empty
#   install_test.sh desktop   desktop-file-validate passes on the desktop entry, whose program
#                             and icon are the installed ones
#   install_test.sh manual    man --warnings renders brakkel(6) without a warning, and it
#                             names every option of --help
#   install_test.sh deb       the package's fields and files; where the test may (as root,
#                             with no brakkel package already there) dpkg -i installs it, the
#                             game plays as in the prefix, and dpkg -r removes it without a trace
# BUILD names the build folder, SOURCE the source tree. A part that cannot run here prints
# "SKIPPED:" and why, and exits 0. Every process it starts ends within its deadline, and its
# scratch folder goes when it ends.
set -euo pipefail
part=${1:?usage: install_test.sh prefix|desktop|manual|deb}
: "${BUILD:?BUILD names the build folder}" "${SOURCE:?SOURCE names the source tree}"
: "${GAME_FILES:?GAME_FILES names the game files}" "${CORE_DIR:?CORE_DIR names the core folder}"
: "${CORE_INFO_DIR:?CORE_INFO_DIR names the folder of the core information file}"
program="$BUILD/brakkel"
game_dir="$BUILD/run"
read -r -a game_files <<<"$GAME_FILES"
icon_sizes=(16 32 48 64 128 256)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/brakkel-install-XXXXXX")
cleanup() { rm -rf "$scratch"; }
trap cleanup EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}
skip() {
  echo "SKIPPED: $*"
  exit 0
}

# The title, a level's message and play with the pad turned; the shots go to the folder the
# game is started in.
script_for() {
  cat <<EOF
1000 shot title.png
1500 down Enter
1550 up Enter
2500 shot message.png
3500 down Space
3550 up Space
5000 down Right
5800 up Right
6000 shot play.png
6500 quit
EOF
}

# plays_like_the_build PROGRAM: PROGRAM started in an empty folder plays the script to the
# pictures the built game gives on its run folder's files, says nothing and leaves nothing
# in the folder but the script's shots.
plays_like_the_build() {
  local installed=$1 case=$scratch/plays
  mkdir -p "$case/reference" "$case/installed"
  script_for >"$case/script.txt"
  (cd "$case/reference" && timeout 60 "$program" --headless --script "$case/script.txt" \
    --data "$game_dir") || fail "the built game did not play the script on $game_dir"
  local code=0
  (cd "$case/installed" && timeout 60 "$installed" --headless --script "$case/script.txt") \
    >"$case/out.txt" 2>"$case/err.txt" || code=$?
  [ "$code" -eq 0 ] || fail "$installed exited $code from an empty folder: $(cat "$case/err.txt")"
  [ ! -s "$case/err.txt" ] || fail "$installed said: $(cat "$case/err.txt")"
  for shot in title.png message.png play.png; do
    cmp -s "$case/reference/$shot" "$case/installed/$shot" ||
      fail "$installed showed another $shot than the built game"
  done
  local left
  left=$(cd "$case/installed" && ls -A | grep -vxE 'title\.png|message\.png|play\.png' || true)
  [ -z "$left" ] || fail "$installed left in the folder it was started in: $left"
  echo "$installed plays to the build's pictures from an empty folder and leaves only its shots"
}

# The width and height in a PNG file's header, "W x H".
png_size() {
  local bytes
  bytes=$(od -An -tu1 -j16 -N8 "$1" | tr -s ' ')
  read -r w1 w2 w3 w4 h1 h2 h3 h4 <<<"$bytes"
  echo "$(((w1 << 24) | (w2 << 16) | (w3 << 8) | w4)) x $(((h1 << 24) | (h2 << 16) | (h3 << 8) | h4))"
}

# The files an install below PREFIX holds (for the package: below /usr), sorted.
expected_files() {
  local prefix=$1
  {
    echo "$prefix/games/brakkel"
    echo "$prefix/$CORE_DIR/brakkel_libretro.so"
    echo "$prefix/$CORE_INFO_DIR/brakkel_libretro.info"
    for f in "${game_files[@]}"; do echo "$prefix/share/games/brakkel/$f"; done
    echo "$prefix/share/applications/brakkel.desktop"
    for s in "${icon_sizes[@]}"; do echo "$prefix/share/icons/hicolor/${s}x${s}/apps/brakkel.png"; done
    echo "$prefix/share/man/man6/brakkel.6.gz"
    echo "$prefix/share/doc/brakkel/README.md"
    echo "$prefix/share/doc/brakkel/behaviour.md"
  } | sort
}

check_icons() {
  local prefix=$1
  for s in "${icon_sizes[@]}"; do
    local icon="$prefix/share/icons/hicolor/${s}x${s}/apps/brakkel.png" size
    size=$(png_size "$icon")
    [ "$size" = "$s x $s" ] || fail "$icon is $size, not $s x $s"
  done
}

case "$part" in
  prefix)
    prefix=$scratch/prefix
    timeout 120 cmake --install "$BUILD" --prefix "$prefix" >"$scratch/install.log" ||
      fail "cmake --install: $(cat "$scratch/install.log")"
    diff <(expected_files "$prefix") <(find "$prefix" -type f | sort) >"$scratch/diff.txt" ||
      fail "the install holds other files than expected (< missing, > not expected):
$(cat "$scratch/diff.txt")"
    [ -x "$prefix/games/brakkel" ] || fail "the installed program cannot be run"
    check_icons "$prefix"
    plays_like_the_build "$prefix/games/brakkel"
    ;;

  desktop)
    command -v desktop-file-validate >/dev/null ||
      skip "no desktop-file-validate here (scripts/setup.sh installs desktop-file-utils)"
    entry=$SOURCE/package/brakkel.desktop
    desktop-file-validate "$entry" >"$scratch/validate.txt" 2>&1 ||
      fail "desktop-file-validate $entry: $(cat "$scratch/validate.txt")"
    [ ! -s "$scratch/validate.txt" ] || fail "desktop-file-validate warns: $(cat "$scratch/validate.txt")"
    grep -qx 'Exec=brakkel' "$entry" || fail "the entry does not start the installed program brakkel"
    grep -qx 'Icon=brakkel' "$entry" || fail "the entry does not name the installed icon brakkel"
    echo "desktop-file-validate passes on $entry"
    ;;

  manual)
    command -v man >/dev/null || skip "no man here (scripts/setup.sh installs man-db)"
    page=$BUILD/package/brakkel.6
    LC_ALL=C.UTF-8 MANWIDTH=100 timeout 60 man --warnings -l "$page" >"$scratch/page.txt" \
      2>"$scratch/warnings.txt" || fail "man -l $page failed: $(cat "$scratch/warnings.txt")"
    [ ! -s "$scratch/warnings.txt" ] || fail "man --warnings: $(cat "$scratch/warnings.txt")"
    LC_ALL=C.UTF-8 MANWIDTH=100 timeout 60 man -l "$BUILD/package/brakkel.6.gz" >"$scratch/gz.txt"
    cmp -s "$scratch/page.txt" "$scratch/gz.txt" || fail "brakkel.6.gz is not the page brakkel.6"
    "$program" --help >"$scratch/help.txt"
    for option in $(grep -o -- '--[a-z]*' "$scratch/help.txt" | sort -u); do
      grep -q -- "^ *$option\b" "$scratch/page.txt" || fail "the page has no entry for $option"
    done
    for heading in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS SCRIPTS FILES "EXIT STATUS"; do
      grep -qx "$heading" "$scratch/page.txt" || fail "the page has no $heading section"
    done
    grep -q "brakkel $(sed -n 's/^brakkel //p' <("$program" --version))" "$scratch/page.txt" ||
      fail "the page does not carry the program's version"
    echo "man --warnings renders $page without a warning, with every option of --help"
    ;;

  deb)
    command -v cpack >/dev/null || fail "no cpack beside cmake"
    command -v dpkg-shlibdeps >/dev/null ||
      skip "no dpkg-shlibdeps here (scripts/setup.sh installs dpkg-dev)"
    timeout 180 cpack -G DEB -B "$scratch/package" --config "$BUILD/CPackConfig.cmake" \
      >"$scratch/cpack.log" 2>&1 || fail "cpack -G DEB: $(tail -20 "$scratch/cpack.log")"
    deb=$(ls "$scratch/package"/brakkel_*.deb)
    [ "$(dpkg-deb -f "$deb" Package)" = brakkel ] || fail "the package is not named brakkel"
    [ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the package is not in section games"
    depends=$(dpkg-deb -f "$deb" Depends)
    for library in libsdl2-2.0-0 libpng16-16 libc6; do
      [[ "$depends" == *"$library"* ]] || fail "Depends ($depends) does not name $library"
    done
    [ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 3 ] || fail "the description has no body"
    diff <(expected_files /usr) <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {sub(/^\./, "", $6); print $6}' | sort) \
      >"$scratch/diff.txt" || fail "the package holds other files than expected:
$(cat "$scratch/diff.txt")"
    echo "the package's fields and files are a game's"

    [ "$(id -u)" -eq 0 ] || skip "installing the package needs root; its fields and files were checked"
    if dpkg-query -W -f='${Status}' brakkel 2>/dev/null | grep -q "install ok installed"; then
      skip "a brakkel package is installed here already; the test leaves it alone"
    fi
    # Another dpkg or apt may hold the package database for a while: the command is tried
    # again while dpkg says the database is locked, for 2 min at most.
    dpkg_waiting() {
      local deadline=$((SECONDS + 120))
      until "$@" >"$scratch/dpkg.log" 2>&1; do
        grep -q "lock" "$scratch/dpkg.log" || return 1
        if [ "$SECONDS" -ge "$deadline" ]; then
          sed -i "1i waited 120 s for the package database's lock; dpkg last said:" "$scratch/dpkg.log"
          return 1
        fi
        sleep 0.5
      done
    }
    existed=()
    for folder in /usr/share/games/brakkel /usr/share/doc/brakkel; do
      [ -e "$folder" ] && existed+=("$folder")
    done
    installed=0
    remove_package() { [ "$installed" -eq 1 ] && dpkg -r brakkel >/dev/null 2>&1; cleanup; }
    trap remove_package EXIT
    dpkg_waiting dpkg -i "$deb" || fail "dpkg -i: $(cat "$scratch/dpkg.log")"
    installed=1
    dpkg -L brakkel >"$scratch/listed.txt"
    plays_like_the_build /usr/games/brakkel
    dpkg_waiting dpkg -r brakkel || fail "dpkg -r: $(cat "$scratch/dpkg.log")"
    installed=0
    ! dpkg-query -W -f='${Status}' brakkel 2>/dev/null | grep -q "installed" ||
      fail "dpkg still knows brakkel after dpkg -r: $(dpkg-query -W -f='${Status}' brakkel)"
    while read -r path; do
      [ -d "$path" ] && continue
      [ ! -e "$path" ] || fail "dpkg -r left $path"
    done <"$scratch/listed.txt"
    for folder in /usr/share/games/brakkel /usr/share/doc/brakkel; do
      [[ " ${existed[*]} " == *" $folder "* ]] && continue
      [ ! -e "$folder" ] || fail "dpkg -r left the folder $folder"
    done
    echo "dpkg -i installs the package, the game plays, dpkg -r removes it without a trace"
    ;;

  *) echo "install_test.sh: unknown part $part" >&2; exit 2 ;;
esac
