#!/usr/bin/env bash
# Measures the frame and memory budget of the built game (build/default unless PROGRAM is set):
#   1. resident texture bytes per screen at @2x, headless (the driver's `report` command);
#   2. CPU time (share of one core) and peak resident memory (VmHWM) windowed, under a virtual
#      X server (xvfb-run) with Mesa's OpenGL, for SECONDS seconds after a warm-up.
# Prints one line per figure. Screens other than the splash join as the boot reaches them.
set -euo pipefail
cd "$(dirname "$0")/.."
PROGRAM="${PROGRAM:-build/default/app/brisk-tile-words}"
SECONDS_MEASURED="${SECONDS_MEASURED:-10}"
WARMUP="${WARMUP:-3}"
[ -x "$PROGRAM" ] || { echo "no program at $PROGRAM: build first" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

echo "== textures at @2x (headless, 1280x1920)"
printf 'wait 2000\nreport splash\nquit\n' >"$work/splash.script"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$PROGRAM" --headless --window 1280x1920 \
  --data-dir "$work/data" --seed 1 --script "$work/splash.script" | grep '^report '

command -v xvfb-run >/dev/null || { echo "xvfb-run missing: run scripts/setup.sh" >&2; exit 1; }
echo "== windowed under Xvfb: splash, ${SECONDS_MEASURED} s after ${WARMUP} s"
# The game runs in the background inside the virtual server; this shell samples its
# /proc entries and then ends it by its process id.
cat >"$work/run.sh" <<'INNER'
set -euo pipefail
SDL_AUDIODRIVER=dummy "$1" --data-dir "$2/data" --seed 1 &
pid=$!
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
sleep "$3"
start=$(ticks); t0=$(date +%s.%N)
sleep "$4"
end=$(ticks); t1=$(date +%s.%N)
hwm=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status")
hz=$(getconf CLK_TCK)
kill "$pid"; wait "$pid" 2>/dev/null || true
awk -v s="$start" -v e="$end" -v a="$t0" -v b="$t1" -v hz="$hz" -v hwm="$hwm" 'BEGIN {
  printf "splash cpu=%.1f%% of a core, VmHWM=%.1f MiB\n", 100 * (e - s) / hz / (b - a), hwm / 1024 }'
INNER
xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/run.sh" "$(realpath "$PROGRAM")" "$work" \
  "$WARMUP" "$SECONDS_MEASURED"
