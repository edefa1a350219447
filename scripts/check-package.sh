#!/usr/bin/env bash
# Builds the Debian package from an existing build folder, installs it with dpkg into a
# throw-away root, plays one game with the installed program (headless, started from an
# unrelated folder, with the per-user data folder of a throw-away home), then purges the
# package and checks that nothing of it is left in the root.
#
#   scripts/check-package.sh BUILD_DIR [CPACK]
#
# BUILD_DIR is a configured and built preset folder (build/default); CPACK the cpack to use
# (default: the one on PATH). Nothing is compiled: the package is made from that build. Exits
# 77 with a line starting "SKIPPED:" when a tool it needs is missing (CTest shows the test as
# skipped). The package is compressed with gzip here, for speed; the real one uses xz.
# Set BTW_RUN_PREFIX to run the installed program through another command (a cross build's
# emulator: BTW_RUN_PREFIX=qemu-aarch64-static).
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 BUILD_DIR [CPACK]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
cpack=${2:-cpack}
read -ra run_prefix <<<"${BTW_RUN_PREFIX:-}"
# dpkg looks for ldconfig and start-stop-daemon on PATH, which a user's PATH may lack.
export PATH="$PATH:/usr/sbin:/sbin"

missing=()
for tool in "$cpack" dpkg dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v fakeroot >/dev/null 2>&1 || missing+=(fakeroot)
  as_root=(fakeroot)
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "SKIPPED: the package check needs ${missing[*]} (Debian packages cmake, dpkg, dpkg-dev, fakeroot)"
  exit 77
fi
if [ ! -f "$build/CPackConfig.cmake" ]; then
  echo "$0: $build has no CPackConfig.cmake: configure and build it first" >&2
  exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "package check: $*" >&2
  exit 1
}

# ---- the package --------------------------------------------------------------------------------
if ! "$cpack" --config "$build/CPackConfig.cmake" -B "$work/package" \
    -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  fail "cpack failed"
fi
debs=("$work"/package/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb"
deb=${debs[0]}
package=$(dpkg-deb -f "$deb" Package)
architecture=$(dpkg-deb -f "$deb" Architecture)
upstream_version=$(dpkg-deb -f "$deb" Version)
upstream_version=${upstream_version%%-*}
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes, for $architecture"

# Dependencies come from the program's shared libraries, and this machine has them all.
depends=$(dpkg-deb -f "$deb" Depends)
echo "depends: $depends"
for lib in libc6 libstdc++6 libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-mixer-2.0-0 \
    libsdl2-ttf-2.0-0 libcurl4; do
  [[ ", $depends" == *", $lib "* || ", $depends," == *", $lib,"* ]] ||
    fail "Depends lacks $lib: $depends"
done
IFS=',' read -ra clauses <<<"$depends"
for clause in "${clauses[@]}"; do
  satisfied=0
  IFS='|' read -ra alternatives <<<"$clause"
  for alternative in "${alternatives[@]}"; do
    read -r name relation version <<<"$(echo "$alternative" | tr -d '()')"
    # The library of the package's own architecture (a cross build's machine has two).
    installed=$(dpkg-query -W -f='${Version}' "$name:$architecture" 2>/dev/null ||
      dpkg-query -W -f='${Version}' "$name" 2>/dev/null) || continue
    [ -n "$installed" ] || continue
    if [ -z "${relation:-}" ] || dpkg --compare-versions "$installed" "$relation" "$version"; then
      satisfied=1
    fi
  done
  [ "$satisfied" -eq 1 ] || fail "this machine does not satisfy the dependency '$clause'"
done

# What a Debian desktop looks for.
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/contents.txt"
expected=(
  /usr/games/brisk-tile-words
  /usr/share/games/brisk-tile-words/assets/data/masterDictionary.txt
  /usr/share/games/brisk-tile-words/assets/config/buildConfig.json
  /usr/share/doc/brisk-tile-words/copyright
  /usr/share/doc/brisk-tile-words/changelog.gz
  /usr/share/man/man6/brisk-tile-words.6.gz
  /usr/share/icons/hicolor/scalable/apps/brisk-tile-words.svg
)
for size in 16 24 32 48 64 128 256 512; do
  expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/brisk-tile-words.png")
done
for file in "${expected[@]}"; do
  grep -qxF "$file" "$work/contents.txt" || fail "the package lacks $file"
done
desktop=$(grep -E '^/usr/share/applications/[^/]+\.desktop$' "$work/contents.txt") ||
  fail "the package has no desktop entry"
metainfo=$(grep -E '^/usr/share/metainfo/[^/]+\.metainfo\.xml$' "$work/contents.txt") ||
  fail "the package has no AppStream metainfo"

# ---- installed into a throw-away root -----------------------------------------------------------
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
dpkg_root=("${as_root[@]}" dpkg --root="$root" --log=/dev/null)
# A cross build's package: its architecture is a second one of the root's dpkg.
if [ "$architecture" != all ] && [ "$architecture" != "$(dpkg --print-architecture)" ]; then
  "${dpkg_root[@]}" --force-not-root --add-architecture "$architecture"
fi
find "$root" -mindepth 1 | sort >"$work/before.txt"
# The root holds no libraries: the program runs on this machine's, checked above.
"${dpkg_root[@]}" --force-depends --force-not-root -i "$deb" >"$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log" >&2; fail "dpkg -i into the throw-away root failed"; }
[ -x "$root/usr/games/brisk-tile-words" ] || fail "no program in $root/usr/games"

grep -q '^Categories=Game;LogicGame;$' "$root$desktop" || fail "$desktop: not Game;LogicGame"
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$root$desktop" || fail "desktop-file-validate rejects $desktop"
else
  echo "not checked: desktop-file-validate is missing (Debian desktop-file-utils)"
fi
if command -v appstreamcli >/dev/null 2>&1; then
  # The whole installed tree: the metainfo, and the desktop entry and icon it points to.
  appstreamcli validate-tree --no-net "$root" >"$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log" >&2; fail "appstreamcli validate-tree rejects $metainfo"; }
else
  echo "not checked: appstreamcli is missing (Debian appstream)"
fi
if command -v man >/dev/null 2>&1; then
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man6/brisk-tile-words.6.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "the manual page has warnings: $warnings"
  # The frame's placeholders are all filled in: the header names this version.
  page=$(gzip -dc "$root/usr/share/man/man6/brisk-tile-words.6.gz")
  page_head=${page%%$'\n'*}
  if [[ "$page" =~ @[A-Z]+@ ]]; then
    fail "the manual page keeps a placeholder of its frame: $page_head"
  fi
  case "$page_head" in
    *"Brisk Tile Words $upstream_version\""*) ;;
    *) fail "the manual page's header does not name version $upstream_version: $page_head" ;;
  esac
  # The page lists every flag that --help lists.
  LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$root/usr/share/man/man6/brisk-tile-words.6.gz" 2>/dev/null |
    sed 's/\x1b\[[0-9;]*m//g; s/.\x08//g' >"$work/man.txt"
  "${run_prefix[@]}" "$root/usr/games/brisk-tile-words" --help | grep -oE '^  --[a-z-]+' | while read -r flag; do
    grep -qE -- "^ *$flag([ ,]|$)" "$work/man.txt" || fail "the manual page lacks $flag"
  done
fi

# ---- one game, as a player would start it -------------------------------------------------------
mkdir -p "$work/elsewhere" "$work/home"
cat >"$work/game.script" <<'EOF'
wait-scene scene_mainMenu
start-game lightning
wait 1500
solve
wait 500
solve
# The lightning clock starts at 20 s and every word refills it.
wait-scene scene_gameOver 60000
wait 1000
expect-games lightning 1
quit
EOF
(
  cd "$work/elsewhere"
  env -u BTW_RESOURCE_DIR -u BTW_DATA_DIR -u XDG_DATA_HOME HOME="$work/home" \
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    "${run_prefix[@]}" "$root/usr/games/brisk-tile-words" --headless --seed 7 --no-ads --script "$work/game.script"
) >"$work/game.out" 2>"$work/game.err" ||
  { tail -n 30 "$work/game.err" >&2; fail "the installed program did not play its game"; }
stats="$work/home/.local/share/tarnwick/brisk-tile-words/documents/appStatsDataVault.json"
[ -f "$stats" ] || fail "no statistics in the per-user folder ($stats)"
grep -q '"totalAllGamesPlayed": *1' "$stats" || fail "the statistics do not count the game"
[ -z "$(ls -A "$work/elsewhere")" ] || fail "the program wrote into its working folder"
echo "played: one lightning game, statistics in the per-user folder"

# ---- purged: nothing left -----------------------------------------------------------------------
"${dpkg_root[@]}" --force-not-root -P "$package" >>"$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log" >&2; fail "dpkg -P failed"; }
find "$root" -mindepth 1 -not -path "$root/var/lib/dpkg/*" | sort >"$work/after-dirs.txt"
find "$root" -mindepth 1 -path "$root/var/lib/dpkg/*" -name "$package.*" >"$work/left-info.txt"
left=$(comm -13 "$work/before.txt" "$work/after-dirs.txt")
[ -z "$left" ] || fail "left behind after purging: $left"
[ ! -s "$work/left-info.txt" ] || fail "dpkg keeps files of $package: $(cat "$work/left-info.txt")"
echo "purged: nothing of $package is left in the root"
echo "package check passed"
