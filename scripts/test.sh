#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test in the normal build and in the
# AddressSanitizer + UndefinedBehaviorSanitizer build, after the format and layer checks.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# A new build folder is made for Ninja, which compiles a library's files while the library below
# it is still being built (Make waits for it); a folder made before keeps its generator.
export CMAKE_GENERATOR="${CMAKE_GENERATOR:-Ninja}"

# Headless: no window, no sound device.
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

bash scripts/check-format.sh
bash scripts/check-layers.sh

jobs="$(nproc)"
for preset in default asan; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
  ctest --preset "$preset" -j"$jobs"
done
