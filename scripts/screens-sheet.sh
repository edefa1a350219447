#!/usr/bin/env bash
# Writes one PNG with a headless screenshot of every registered scene, each labelled with the
# scene's name:  bash scripts/screens-sheet.sh OUT.png
#
# The game is the executable named by $BTW_GAME, else build/default's (built here first). The
# scenes are the ones the program lists (list-scenes), so a new scene gets its tile by itself;
# those that need parameters get them from the table below. The game over follows a played
# classic game. Tiles are SHEET_TILE (default 320x480) pixels, SHEET_COLUMNS (default 5) a row.
# Composed with ImageMagick's montage (scripts/setup.sh installs it).
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 OUT.png" >&2
  exit 2
fi
out=$1
root=$(cd "$(dirname "$0")/.." && pwd)
tile=${SHEET_TILE:-320x480}
columns=${SHEET_COLUMNS:-5}

game=${BTW_GAME:-}
if [ -z "$game" ]; then
  bash "$root/scripts/setup.sh"
  (cd "$root" && cmake --preset default >/dev/null && cmake --build --preset default -j3 >/dev/null)
  game=$root/build/default/app/brisk-tile-words
fi
if ! command -v montage >/dev/null; then
  echo "$0: montage (ImageMagick) is missing; run scripts/setup.sh" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# run DATA_FOLDER ARGS...: one headless run of the game with its own player's folder.
run() {
  local data=$1
  shift
  "$game" --headless --seed 7 --window "$tile" --data-dir "$work/$data" "$@"
}

# The parameters a scene is opened with, and whether it is an overlay.
params_for() {
  case $1 in
    scene_interstitialAd | scene_interstitialCrossPromotion) echo '{"nextScene":"scene_mainMenu"}' ;;
    scene_rules)
      echo '{"ruleDescriptorId":"timeTrial","backTargetScene":"scene_mainMenu","continueTargetScene":"scene_mainMenu"}' ;;
    scene_settings | scene_stats) echo '{"backSceneName":"scene_mainMenu"}' ;;
    scene_tutorial)
      echo '{"tutorialDescriptorId":"classic","backTargetScene":"scene_mainMenu","continueTargetScene":"scene_selectGameMode"}' ;;
    *) echo '' ;;
  esac
}
is_overlay() {
  [ "$1" = scene_rateAppUpsellOverlay ]
}

# The screens are registered once the boot is done, so the list waits for the menu.
mapfile -t scenes < <(printf 'wait-scene scene_mainMenu\nlist-scenes\n' | run list | sed -n 's/^scene //p')
if [ ${#scenes[@]} -eq 0 ]; then
  echo "$0: the game listed no scenes" >&2
  exit 1
fi

# One run: the splash while it loads, a game (and its game over after the clock ran out), then
# every other scene in turn, each given 1.5 s to settle. The interstitial ad comes last: its
# stand-in covers the window for 5 s, whatever scene is under it.
shots=$work/shots
mkdir -p "$shots"
script=$work/sheet.script
{
  echo "wait 1300"
  echo "screenshot $shots/scene_splash.png"
  echo "wait-scene scene_mainMenu"
  echo "start-game classic"
  echo "wait 500"
  echo "screenshot $shots/scene_game.png"
  echo "solve"
  echo "wait-scene scene_gameOver 400000"
  echo "wait 6000"
  echo "screenshot $shots/scene_gameOver.png"
  others=()
  for scene in "${scenes[@]}"; do
    case $scene in
      scene_splash | scene_game | scene_gameOver | scene_interstitialAd) ;;
      *) others+=("$scene") ;;
    esac
  done
  for scene in "${others[@]}" scene_interstitialAd; do
    [[ " ${scenes[*]} " == *" $scene "* ]] || continue
    if is_overlay "$scene"; then
      echo "open-overlay $scene $(params_for "$scene")"
    else
      echo "open-scene $scene $(params_for "$scene")"
    fi
    echo "wait 1500"
    echo "screenshot $shots/$scene.png"
  done
  echo "quit"
} >"$script"
if ! run sheet --script "$script" >"$work/run.log" 2>&1; then
  cat "$work/run.log" >&2
  echo "$0: the headless run failed" >&2
  exit 1
fi

args=()
for scene in "${scenes[@]}"; do
  if [ ! -f "$shots/$scene.png" ]; then
    echo "$0: no screenshot of $scene" >&2
    exit 1
  fi
  args+=(-label "$scene" "$shots/$scene.png")
done
# The longest scene name fits under its tile.
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
pointsize=$((${tile%x*} / 20))
montage "${args[@]}" -font "$font" -pointsize "$pointsize" -fill white -background '#202020' \
  -tile "${columns}x" -geometry "${tile}+4+4" "$out"
echo "$out: ${#scenes[@]} scenes, ${columns} a row"
