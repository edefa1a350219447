#!/usr/bin/env bash
# The pictures at the top of the README, made by the real program: the main menu, a game in play
# and the game over, from a headless run with a fixed seed (scripts/readme-pictures.script).
#   bash scripts/readme-pictures.sh          remakes docs/pictures/{menu,game,gameOver}.png
#   bash scripts/readme-pictures.sh --check  fails when what the program draws today differs
#                                            from the committed pictures by more than 1 % of the
#                                            pixels (a test runs this, so they never go stale)
# The program is $BTW_GAME, else build/default's (built here first).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
pictures=$root/docs/pictures
game=${BTW_GAME:-}
if [ -z "$game" ]; then
  (cd "$root" && cmake --preset default >/dev/null &&
    cmake --build --preset default --target brisk-tile-words -j3 >/dev/null)
  game=$root/build/default/app/brisk-tile-words
fi
game=$(cd "$(dirname "$game")" && pwd)/$(basename "$game")
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
names=(menu game gameOver)
script=$work/pictures.script
cp "$root/scripts/readme-pictures.script" "$script"
if [ "${1:-}" = "--check" ]; then
  for name in "${names[@]}"; do
    echo "compare-screenshot $name.png $pictures/$name.png 1" >>"$script"
  done
fi
echo quit >>"$script"
(cd "$work" && "$game" --headless --seed 7 --no-ads --window 360x540 --data-dir "$work/data" \
  --script "$script" >/dev/null)
if [ "${1:-}" != "--check" ]; then
  mkdir -p "$pictures"
  for name in "${names[@]}"; do
    cp "$work/$name.png" "$pictures/$name.png"
  done
  echo "wrote ${names[*]/%/.png} in docs/pictures"
fi
