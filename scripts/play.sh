#!/usr/bin/env bash
# Installs what is missing, builds the game with its resources (the tutorial's pictures, which are
# screenshots of the game, included) and starts it. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# A new build folder is made for Ninja, which compiles a library's files while the library below
# it is still being built (Make waits for it); a folder made before keeps its generator.
export CMAKE_GENERATOR="${CMAKE_GENERATOR:-Ninja}"
cmake --preset default >/dev/null
cmake --build --preset default --target playable -j"$(nproc)"
exec build/default/app/brisk-tile-words "$@"
