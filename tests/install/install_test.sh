#!/usr/bin/env bash
# The game installed: into a prefix by cmake --install, and as Debian packages by cpack and
# dpkg. One part a call:
#   install_test.sh prefix     the installed files where they belong; the installed game, from
#                              an empty folder, plays headless to the build's pictures and
#                              leaves the folder empty, and plays the first level of the
#                              installed Ring Road set to its clear
#   install_test.sh desktop    desktop-file-validate passes on the desktop entry, whose program
#                              and icon are the installed ones
#   install_test.sh manual     man --warnings renders brakkel(6) without a warning, and it
#                              names every option of --help
#   install_test.sh appstream  appstreamcli validates the AppStream metadata, alone and in the
#                              installed tree, with no error or warning; it names the installed
#                              desktop entry and program
#   install_test.sh packages   cpack -G DEB makes the packages brakkel, libretro-brakkel and
#                              kodi-game-libretro-brakkel into BUILD/packages, for the parts below
#   install_test.sh deb        each package's fields and files; where the test may (as root,
#                              with none of them already there) dpkg -i installs them, the game
#                              plays as in the prefix, and dpkg -r removes them without a trace
#   install_test.sh lintian P  lintian -EvIL +pedantic on package P shows no tag at all, not
#                              even an informational one, and each of P's overrides is used
# BUILD names the build folder, SOURCE the source tree, HARDENED (ON or OFF) whether the build
# has Debian's hardening flags. A part that cannot run here prints
# "SKIPPED:" and why, and exits 0. Every process it starts ends within its deadline, and its
# scratch folder goes when it ends.
set -euo pipefail
part=${1:?usage: install_test.sh prefix|desktop|manual|appstream|packages|deb|lintian PACKAGE}
: "${BUILD:?BUILD names the build folder}" "${SOURCE:?SOURCE names the source tree}"
: "${GAME_FILES:?GAME_FILES names the game files}" "${CORE_DIR:?CORE_DIR names the core folder}"
: "${CORE_INFO_DIR:?CORE_INFO_DIR names the folder of the core information file}"
: "${KODI_ADDON_DIR:?KODI_ADDON_DIR names the Kodi add-on's folder}"
: "${KODI_LIBRARY_DIR:?KODI_LIBRARY_DIR names the Kodi add-on's library folder}"
program="$BUILD/brakkel"
game_dir="$BUILD/run"
read -r -a game_files <<<"$GAME_FILES"
icon_sizes=(16 32 48 64 128 256)
packages_dir="$BUILD/packages"
packages=(brakkel libretro-brakkel kodi-game-libretro-brakkel)
# A plain install leaves out the Kodi add-on: it is a package of its own.
prefix_packages=(brakkel libretro-brakkel)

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

# plays_the_first_ring_road_level PROGRAM SET: PROGRAM, started in an empty folder, finds the
# Ring Road set at SET and plays its first level headless by the script autoplay wrote for
# it, to the last frame, whose field is empty.
plays_the_first_ring_road_level() {
  local installed=$1 set=$2 case=$scratch/ring-road
  [ -f "$set" ] || fail "no Ring Road set installed at $set"
  cmp -s "$set" "$SOURCE/levels/sets/ring-road.brakkel" ||
    fail "$set is not levels/sets/ring-road.brakkel"
  mkdir -p "$case"
  local code=0
  (cd "$case" && timeout 60 "$installed" --headless --levels "$set" --level 1 \
    --script "$SOURCE/tests/levels/ring_road/level01.script" --trace play.trace) \
    >"$case/out.txt" 2>"$case/err.txt" || code=$?
  [ "$code" -eq 0 ] || fail "$installed exited $code on level 1 of $set: $(cat "$case/err.txt")"
  local last
  last=$(tail -n 1 "$case/play.trace")
  [[ "$last" == *" lvl=1 "* ]] || fail "the last frame on level 1 of $set is not at level 1: $last"
  [[ "$last" =~ \ field=0{238}\  ]] ||
    fail "level 1 of $set is not cleared by its script; the last frame: $last"
  echo "$installed plays level 1 of the installed $set to its clear"
}

# The width and height in a PNG file's header, "W x H".
png_size() {
  local bytes
  bytes=$(od -An -tu1 -j16 -N8 "$1" | tr -s ' ')
  read -r w1 w2 w3 w4 h1 h2 h3 h4 <<<"$bytes"
  echo "$(((w1 << 24) | (w2 << 16) | (w3 << 8) | w4)) x $(((h1 << 24) | (h2 << 16) | (h3 << 8) | h4))"
}

# The files package PACKAGE's install below PREFIX holds (for the packages: below /usr),
# sorted.
expected_files_of() {
  local package=$1 prefix=$2
  {
    echo "$prefix/share/doc/$package/copyright"
    echo "$prefix/share/doc/$package/changelog.Debian.gz"
    echo "$prefix/share/lintian/overrides/$package"
    case "$package" in
      brakkel)
        echo "$prefix/games/brakkel"
        for f in "${game_files[@]}"; do echo "$prefix/share/games/brakkel/$f"; done
        echo "$prefix/share/games/brakkel/levels/ring-road.brakkel"
        echo "$prefix/share/applications/brakkel.desktop"
        for s in "${icon_sizes[@]}"; do echo "$prefix/share/icons/hicolor/${s}x${s}/apps/brakkel.png"; done
        echo "$prefix/share/metainfo/org.brakkel.Brakkel.metainfo.xml"
        echo "$prefix/share/man/man6/brakkel.6.gz"
        echo "$prefix/share/doc/brakkel/README.md.gz"
        echo "$prefix/share/doc/brakkel/behaviour.md.gz"
        echo "$prefix/share/doc/brakkel/levels.md.gz"
        ;;
      libretro-brakkel)
        echo "$prefix/$CORE_DIR/brakkel_libretro.so"
        echo "$prefix/$CORE_INFO_DIR/brakkel_libretro.info"
        ;;
      kodi-game-libretro-brakkel)
        echo "$prefix/$KODI_LIBRARY_DIR/game.libretro.brakkel.so"
        echo "$prefix/$KODI_ADDON_DIR/addon.xml"
        echo "$prefix/$KODI_ADDON_DIR/icon.png"
        echo "$prefix/$KODI_ADDON_DIR/resources/buttonmap.xml"
        ;;
      *) fail "no file list for the package $package" ;;
    esac
  } | sort
}

# The files an install of every package below PREFIX holds, sorted.
expected_files() {
  for package in "${prefix_packages[@]}"; do expected_files_of "$package" "$1"; done | sort
}

# A compressed file whose text is the source's, made by gzip -9n: no name and no time in its
# header, the best compression's flag.
check_compressed_as() {
  local compressed=$1 source=$2 flags
  cmp -s <(gzip -dc "$compressed") "$source" || fail "$compressed is not $source compressed"
  # Header bytes 3 (flags, 8 = a name follows), 4-7 (the time) and 8 (2 = best compression).
  flags=$(od -An -tu1 -j3 -N6 "$compressed" | tr -s ' ')
  [ "$flags" = " 0 0 0 0 0 2" ] || fail "$compressed is not made by gzip -9n: header bytes$flags"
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
    doc=$prefix/share/doc/brakkel
    check_compressed_as "$doc/README.md.gz" "$SOURCE/README.md"
    check_compressed_as "$doc/behaviour.md.gz" "$SOURCE/docs/behaviour.md"
    check_compressed_as "$doc/levels.md.gz" "$SOURCE/docs/levels.md"
    check_compressed_as "$doc/changelog.Debian.gz" "$BUILD/package/changelog.Debian"
    grep -qx 'license = "MIT"' "$prefix/$CORE_INFO_DIR/brakkel_libretro.info" ||
      fail "the core's information file does not give its licence as MIT"
    for package in "${prefix_packages[@]}"; do
      cmp -s "$prefix/share/doc/$package/copyright" "$SOURCE/package/copyright" ||
        fail "the install's copyright of $package is not package/copyright"
    done
    plays_like_the_build "$prefix/games/brakkel"
    plays_the_first_ring_road_level "$prefix/games/brakkel" \
      "$prefix/share/games/brakkel/levels/ring-road.brakkel"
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

  appstream)
    command -v appstreamcli >/dev/null ||
      skip "no appstreamcli here (scripts/setup.sh installs appstream)"
    metainfo=$BUILD/package/org.brakkel.Brakkel.metainfo.xml
    # validate_clean WHAT ARGS...: appstreamcli passes, and says nothing but pedantic notes.
    validate_clean() {
      local what=$1 code=0
      shift
      timeout 60 appstreamcli "$@" --no-net --no-color >"$scratch/validate.txt" 2>&1 || code=$?
      [ "$code" -eq 0 ] || fail "appstreamcli $* exited $code on $what: $(cat "$scratch/validate.txt")"
      if grep -E '^ *[EWI]: ' "$scratch/validate.txt" >/dev/null; then
        fail "appstreamcli $* finds fault with $what: $(cat "$scratch/validate.txt")"
      fi
      cat "$scratch/validate.txt"
    }
    validate_clean "$metainfo" validate "$metainfo"
    # In the installed tree the launchable must be the installed desktop entry.
    prefix=$scratch/prefix
    timeout 120 cmake --install "$BUILD" --component game --prefix "$prefix" >"$scratch/install.log" ||
      fail "cmake --install --component game: $(cat "$scratch/install.log")"
    validate_clean "the installed tree" validate-tree "$prefix"
    installed=$prefix/share/metainfo/org.brakkel.Brakkel.metainfo.xml
    grep -q '<id>org.brakkel.Brakkel</id>' "$installed" || fail "$installed has another id"
    launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$installed")
    [ -f "$prefix/share/applications/$launchable" ] ||
      fail "the launchable $launchable is no installed desktop entry"
    binary=$(sed -n 's:.*<binary>\(.*\)</binary>.*:\1:p' "$installed")
    [ -x "$prefix/games/$binary" ] || fail "the metadata's program $binary is not installed"
    for licence in metadata_license project_license; do
      grep -q "<$licence>MIT</$licence>" "$installed" || fail "$installed's $licence is not MIT"
    done
    grep -q "<release version=\"$(sed -n 's/^brakkel //p' <("$program" --version))\"" "$installed" ||
      fail "the metadata's latest release is not the program's version"
    echo "appstreamcli validates $metainfo alone and installed, launched by $launchable"
    ;;

  packages)
    command -v cpack >/dev/null || fail "no cpack beside cmake"
    command -v dpkg-shlibdeps >/dev/null ||
      skip "no dpkg-shlibdeps here (scripts/setup.sh installs dpkg-dev)"
    rm -rf "$packages_dir"
    timeout 240 cpack -G DEB -B "$packages_dir" --config "$BUILD/CPackConfig.cmake" \
      >"$scratch/cpack.log" 2>&1 || fail "cpack -G DEB: $(tail -20 "$scratch/cpack.log")"
    made=$(cd "$packages_dir" && ls -- *.deb | sed 's/_.*//' | sort | tr '\n' ' ')
    [ "$made" = "brakkel kodi-game-libretro-brakkel libretro-brakkel " ] ||
      fail "cpack made the packages $made, not brakkel, kodi-game-libretro-brakkel and libretro-brakkel"
    echo "cpack made $(cd "$packages_dir" && ls -- *.deb | tr '\n' ' ')"
    ;;

  deb)
    command -v dpkg-shlibdeps >/dev/null ||
      skip "no dpkg-shlibdeps here, so no packages (scripts/setup.sh installs dpkg-dev)"
    declare -A debs
    for package in "${packages[@]}"; do
      deb=$(ls "$packages_dir/${package}_"*.deb 2>/dev/null) ||
        fail "no $package package in $packages_dir (the part packages makes them)"
      debs[$package]=$deb
      [ "$(dpkg-deb -f "$deb" Package)" = "$package" ] || fail "$deb is not named $package"
      [ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "$package is not in section games"
      [ "$(dpkg-deb -f "$deb" Version)" = "$(sed -n '1s/^brakkel (\(.*\)).*/\1/p' \
        "$BUILD/package/changelog.Debian")" ] || fail "$package's version is not the changelog's"
      depends=$(dpkg-deb -f "$deb" Depends)
      for library in libstdc++6 libc6; do
        [[ "$depends" == *"$library"* ]] || fail "$package's Depends ($depends) does not name $library"
      done
      [[ "$depends" != *brakkel* ]] || fail "$package depends on another of the game's packages: $depends"
      [ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 3 ] || fail "$package's description has no body"
      diff <(expected_files_of "$package" /usr) \
        <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {sub(/^\./, "", $6); print $6}' | sort) \
        >"$scratch/diff.txt" || fail "$package holds other files than expected:
$(cat "$scratch/diff.txt")"
      # The binaries as Debian ships them: stripped, with no compiler's note.
      mkdir -p "$scratch/contents/$package"
      dpkg-deb -x "$deb" "$scratch/contents/$package"
      case "$package" in
        brakkel) binary=/usr/games/brakkel ;;
        libretro-brakkel) binary=/usr/$CORE_DIR/brakkel_libretro.so ;;
        kodi-game-libretro-brakkel) binary=/usr/$KODI_LIBRARY_DIR/game.libretro.brakkel.so ;;
      esac
      sections=$(readelf -SW "$scratch/contents/$package$binary") ||
        fail "readelf cannot read $package's $binary"
      [[ "$sections" != *" .comment "* ]] || fail "$package's $binary has a .comment section"
      [[ "$sections" != *" .symtab "* ]] || fail "$package's $binary is not stripped"
    done
    for library in libsdl2-2.0-0 libpng16-16; do
      [[ "$(dpkg-deb -f "${debs[brakkel]}" Depends)" == *"$library"* ]] ||
        fail "brakkel's Depends does not name $library"
    done
    echo "each package's fields and files are what it holds"

    [ "$(id -u)" -eq 0 ] || skip "installing the packages needs root; their fields and files were checked"
    for package in "${packages[@]}"; do
      if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        skip "a $package package is installed here already; the test leaves it alone"
      fi
    done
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
    folders=(/usr/share/games/brakkel /usr/share/doc/brakkel /usr/share/doc/libretro-brakkel
             /usr/share/doc/kodi-game-libretro-brakkel "/usr/$CORE_DIR" "/usr/$CORE_INFO_DIR"
             "/usr/$KODI_ADDON_DIR" "/usr/$KODI_LIBRARY_DIR")
    existed=()
    for folder in "${folders[@]}"; do
      [ -e "$folder" ] && existed+=("$folder")
    done
    installed=0
    remove_packages() { [ "$installed" -eq 1 ] && dpkg -r "${packages[@]}" >/dev/null 2>&1; cleanup; }
    trap remove_packages EXIT
    installed=1
    dpkg_waiting dpkg -i "${debs[@]}" || fail "dpkg -i: $(cat "$scratch/dpkg.log")"
    : >"$scratch/listed.txt"
    for package in "${packages[@]}"; do dpkg -L "$package" >>"$scratch/listed.txt"; done
    plays_like_the_build /usr/games/brakkel
    plays_the_first_ring_road_level /usr/games/brakkel /usr/share/games/brakkel/levels/ring-road.brakkel
    dpkg_waiting dpkg -r "${packages[@]}" || fail "dpkg -r: $(cat "$scratch/dpkg.log")"
    installed=0
    for package in "${packages[@]}"; do
      ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "installed" ||
        fail "dpkg still knows $package after dpkg -r: $(dpkg-query -W -f='${Status}' "$package")"
    done
    while read -r path; do
      [ -d "$path" ] && continue
      [ ! -e "$path" ] || fail "dpkg -r left $path"
    done <"$scratch/listed.txt"
    for folder in "${folders[@]}"; do
      [[ " ${existed[*]} " == *" $folder "* ]] && continue
      [ ! -e "$folder" ] || fail "dpkg -r left the folder $folder"
    done
    echo "dpkg -i installs the packages, the game plays, dpkg -r removes them without a trace"
    ;;

  lintian)
    package=${2:?usage: install_test.sh lintian PACKAGE}
    command -v lintian >/dev/null || skip "no lintian here (scripts/setup.sh installs lintian)"
    # A build under the sanitizers, or with BRAKKEL_HARDEN off, is not the one Debian would
    # pack: lintian rightly finds its hardening missing.
    [ "${HARDENED:-OFF}" = ON ] ||
      skip "this build is not hardened (sanitizers, or BRAKKEL_HARDEN off); lintian checks a hardened build's packages"
    command -v dpkg-shlibdeps >/dev/null ||
      skip "no dpkg-shlibdeps here, so no packages (scripts/setup.sh installs dpkg-dev)"
    deb=$(ls "$packages_dir/${package}_"*.deb 2>/dev/null) ||
      fail "no $package package in $packages_dir (the part packages makes them)"
    code=0
    timeout 240 lintian -EvIL +pedantic --tag-display-limit 0 "$deb" >"$scratch/lintian.txt" 2>&1 ||
      code=$?
    cat "$scratch/lintian.txt"
    # Not even an informational or pedantic tag: those are where a build that lost its
    # hardening or its stripping shows.
    if grep -E '^[EWIPX]: ' "$scratch/lintian.txt" >"$scratch/faults.txt"; then
      fail "lintian finds fault with $package:
$(cat "$scratch/faults.txt")"
    fi
    # An override no tag needs any more is one that hides nothing now: it goes or is mended.
    if grep -E 'unused-override|mismatched-override' "$scratch/lintian.txt" >"$scratch/faults.txt"; then
      fail "an override of $package is not used:
$(cat "$scratch/faults.txt")"
    fi
    # With no tag to show, an exit other than 0 means lintian could not check the package.
    [ "$code" -eq 0 ] || fail "lintian could not check $deb (exit $code)"
    echo "lintian -EvIL +pedantic shows no tag for $package"
    ;;

  *) echo "install_test.sh: unknown part $part" >&2; exit 2 ;;
esac
