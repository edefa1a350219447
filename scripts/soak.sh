#!/usr/bin/env bash
# Plays N whole games headless with the player bot, one run of the program per game, each with its
# own seed, over one data folder. In turn through every mode, the bot solves some puzzles, skips
# some and misses some; some games run until time is up, some are quit (every zen game ends so).
# After each game the saved statistics must count exactly the games that were finished (timed
# games whose time ran out, zen games quit). Fails on a crash, a sanitizer report (leaks at exit
# included) or statistics that disagree.
#
#   scripts/soak.sh N          the game binary of $BTW_GAME, else the default preset's (built)
set -euo pipefail
cd "$(dirname "$0")/.."

games="${1:-10}"
if ! [[ "$games" =~ ^[0-9]+$ ]] || [ "$games" -lt 1 ]; then
  echo "usage: $0 N (a number of games)" >&2
  exit 2
fi
game="${BTW_GAME:-}"
if [ -z "$game" ]; then
  cmake --preset default >/dev/null
  cmake --build --preset default -j4 --target brisk-tile-words >/dev/null
  game="build/default/app/brisk-tile-words"
fi
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
modes=(classic timeTrial lightning zen)
declare -A finished=([classic]=0 [timeTrial]=0 [lightning]=0 [zen]=0)
all=0
# Time to wait for a timed game's clock to run out (its start time is the most it can show),
# then for the move to the game-over screen.
declare -A runOut=([classic]=82000 [timeTrial]=122000 [lightning]=22000)

for ((k = 1; k <= games; k++)); do
  mode="${modes[$(((k - 1) % 4))]}"
  RANDOM=$k
  script="$work/game$k.txt"
  {
    echo "start-game $mode"
    moves=$((RANDOM % 6 + 2))
    for ((m = 0; m < moves; m++)); do
      case $((RANDOM % 4)) in
        0 | 1) echo "solve" ;;
        2) echo "misspell" ;;
        3) echo "tap-object skip"; echo "wait 200" ;;
      esac
    done
    if [ "$mode" = zen ] || [ $((RANDOM % 3)) -eq 0 ]; then
      echo "tap-object quit"
      echo "wait 400"
      if [ "$mode" = zen ]; then
        finished[$mode]=$((finished[$mode] + 1))
        all=$((all + 1))
      fi
    else
      echo "wait ${runOut[$mode]}"
      echo "wait 2600"
      finished[$mode]=$((finished[$mode] + 1))
      all=$((all + 1))
    fi
    for m in "${modes[@]}"; do
      echo "expect-games $m ${finished[$m]}"
    done
    echo "expect-games all $all"
    echo "quit"
  } >"$script"
  if ! "$game" --headless --seed "$k" --data-dir "$work/data" --script "$script" \
      >"$work/out$k.txt" 2>"$work/err$k.txt"; then
    echo "soak: game $k ($mode) failed:" >&2
    tail -n 40 "$work/err$k.txt" >&2
    exit 1
  fi
  if grep -qE "AddressSanitizer|LeakSanitizer|runtime error:" "$work/err$k.txt"; then
    echo "soak: game $k ($mode) has a sanitizer report:" >&2
    cat "$work/err$k.txt" >&2
    exit 1
  fi
done
echo "soak: $games games played, ${all} finished (classic ${finished[classic]}, timeTrial ${finished[timeTrial]}, lightning ${finished[lightning]}, zen ${finished[zen]})"
