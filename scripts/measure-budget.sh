#!/usr/bin/env bash
# Measures the frame and memory budget of the built game (build/default unless PROGRAM is set),
# for four screens: the still splash, the animated main menu, the game screen during play (the
# player bot solves a word every 2.5 s) and game over. Every figure comes from the driver's
# `report` lines (textures held, frames presented, the process's CPU time, real time, resident
# memory and its peak, VmHWM):
#   1. headless at 1280x1920 (two pixels per content unit, @2x images) and at the default
#      480x720: resident texture bytes and VmHWM per screen;
#   2. windowed under a virtual X server (xvfb-run) with Mesa's OpenGL at the default window
#      size: the CPU share of one core over SECONDS seconds after a warm-up (all threads, the
#      GL rasteriser's included) and VmHWM per screen.
# A screen's VmHWM is the peak of a run that starts the program and goes to that screen. The
# still splash is the splash of a boot stopped by a missing word list: it shows its picture and
# one line and never changes. Extra environment (LP_NUM_THREADS, SDL_RENDER_DRIVER, ...) passes
# through to the program, for comparing the driver's choices; the game sets none of them.
# RENDERER=auto|gpu|software (default auto) is passed to the windowed runs as --renderer; the
# renderer the window really got is printed before their figures.
set -euo pipefail
cd "$(dirname "$0")/.."
PROGRAM="${PROGRAM:-build/default/app/brisk-tile-words}"
SECONDS_MEASURED="${SECONDS_MEASURED:-10}"
RENDERER="${RENDERER:-auto}"
[ -x "$PROGRAM" ] || { echo "no program at $PROGRAM: build first" >&2; exit 1; }
PROGRAM="$(realpath "$PROGRAM")"
resources="$(dirname "$(dirname "$PROGRAM")")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The resources without the master word list, for the still splash.
mkdir -p "$work/stopped/assets/data"
for entry in "$resources"/assets/*; do
  [ "$(basename "$entry")" = data ] || ln -s "$(realpath "$entry")" "$work/stopped/assets/"
done
for entry in "$resources"/assets/data/*; do
  [ "$(basename "$entry")" = masterDictionary.txt ] || ln -s "$(realpath "$entry")" \
    "$work/stopped/assets/data/"
done

ms=$((SECONDS_MEASURED * 1000))
solves=$((ms / 2500 + 1))
# script MODE NAME: the driver script that reaches the screen, reports "start", stays SECONDS
# seconds and reports "end". Headless, a stopped boot ends the run at once, so there the splash
# is measured at 1.8 s of a normal boot, before it fades to the menu.
script() {
  case "$2" in
    splash)
      if [ "$1" = windowed ]; then
        printf 'wait 3000\nreport start\nwait %d\nreport end\nquit\n' "$ms"
      else
        printf 'wait 1800\nreport start\nreport end\nquit\n'
      fi ;;
    menu) printf 'wait 3500\nreport start\nwait %d\nreport end\nquit\n' "$ms" ;;
    game)
      printf 'start-game classic\nwait 1500\nreport start\n'
      for _ in $(seq "$solves"); do printf 'solve\nwait 2500\n'; done
      printf 'report end\nquit\n' ;;
    gameover)
      printf 'wait 3500\ntap-object test_3\nwait 3000\nreport start\nwait %d\nreport end\nquit\n' \
        "$ms" ;;
  esac
}
args() {
  case "$1 $2" in
    "windowed splash") echo "--resource-dir $work/stopped" ;;
    *gameover) echo "--test-menu" ;;
    *) echo "" ;;
  esac
}
# field LINE KEY: the value of KEY=... in a report line.
field() { tr ' ' '\n' <<<"$1" | awk -F= -v k="$2" '$1 == k {print $2}'; }
mib() { awk -v k="$1" 'BEGIN {printf "%.1f", k / 1024}'; }

# run MODE SCREEN [program arguments...]: prints one line of figures for the screen.
run() {
  local mode="$1" screen="$2"
  shift 2
  script "$mode" "$screen" >"$work/$screen.script"
  rm -rf "$work/data"
  local out status=0
  if [ "$mode" = windowed ]; then
    out="$(SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x1024x24" "$PROGRAM" \
      --data-dir "$work/data" --seed 1 --script "$work/$screen.script" $(args "$mode" "$screen") "$@" \
      2>&1)" || status=$?
  else
    out="$(SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$PROGRAM" --headless \
      --data-dir "$work/data" --seed 1 --script "$work/$screen.script" $(args "$mode" "$screen") "$@" \
      2>&1)" || status=$?
  fi
  local start end
  start="$(grep '^report start ' <<<"$out" || true)"
  end="$(grep '^report end ' <<<"$out" || true)"
  if [ -z "$start" ] || [ -z "$end" ]; then
    echo "$mode $screen: the run stopped (status $status):" >&2
    tail -5 <<<"$out" >&2
    return 1
  fi
  local cpu wall
  cpu=$(($(field "$end" cpuMs) - $(field "$start" cpuMs)))
  wall=$(($(field "$end" wallMs) - $(field "$start" wallMs)))
  local frames=$(($(field "$end" frames) - $(field "$start" frames)))
  local presents=$(($(field "$end" presents) - $(field "$start" presents)))
  if [ "$mode" = windowed ]; then
    awk -v c="$cpu" -v w="$wall" -v s="$screen" -v p="$presents" -v f="$frames" \
      -v h="$(mib "$(field "$end" peakRssKiB)")" -v t="$(field "$end" textureBytes)" 'BEGIN {
      printf "windowed %-9s cpu=%5.1f%% of a core  presents=%d of %d frames  VmHWM=%s MiB  textures=%.1f MiB\n",
        s, 100 * c / w, p, f, h, t / 1048576 }'
  else
    awk -v s="$screen" -v h="$(mib "$(field "$end" peakRssKiB)")" \
      -v t="$(field "$end" textureBytes)" -v d="$(field "$end" pixelsPerContentUnit)" 'BEGIN {
      printf "headless @%sx %-9s VmHWM=%s MiB  textures=%.1f MiB\n", d, s, h, t / 1048576 }'
  fi
}

screens=(splash menu game gameover)
echo "== headless"
for s in "${screens[@]}"; do run headless "$s" --window 1280x1920; done
for s in "${screens[@]}"; do run headless "$s"; done
command -v xvfb-run >/dev/null || { echo "xvfb-run missing: run scripts/setup.sh" >&2; exit 1; }
echo "== windowed under Xvfb (480x720 window), CPU over ${SECONDS_MEASURED} s, --renderer $RENDERER"
printf 'quit\n' >"$work/quit.script"
SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x1024x24" "$PROGRAM" --data-dir "$work/data" \
  --seed 1 --script "$work/quit.script" --log --renderer "$RENDERER" 2>&1 |
  grep -m1 'Renderer: ' | sed 's/^INFO: //' || echo "renderer: not logged"
for s in "${screens[@]}"; do run windowed "$s" --renderer "$RENDERER"; done
