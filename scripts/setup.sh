#!/usr/bin/env bash
# Installs every Debian package the project needs that is not installed yet.
# Quick when everything is already there: it only asks dpkg.
set -euo pipefail

PACKAGES=(
  # toolchain
  cmake g++ make ninja-build pkg-config clang-format
  # platform layer
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev fonts-dejavu-core
  nlohmann-json3-dev libcurl4-openssl-dev libsimdjson-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # word lists
  wordnet-base scowl
  # images, fonts and sounds
  libfreetype-dev librsvg2-bin sox fonts-league-spartan fonts-materialdesignicons-webfont
  # windowed measurements under a virtual X server (scripts/measure-budget.sh)
  xvfb xauth
  # the screens contact sheet (scripts/screens-sheet.sh)
  imagemagick
  # the Debian package and its check (cpack, scripts/check-package.sh)
  dpkg-dev fakeroot appstream desktop-file-utils man-db
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# The word-list builder's spoken word-frequency list is an npm package: npm comes with Debian's
# nodejs and npm packages when the machine has no npm of its own.
if ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
  fi
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Build-time npm data, at the versions and checksums of its lock file (no install scripts run).
# Reinstalled only when the lock file changed since the last install.
frequency_dir="$(dirname "$0")/../tools/wordlist/frequency"
if ! cmp -s "$frequency_dir/package-lock.json" "$frequency_dir/node_modules/.installed-lock.json"; then
  echo "Installing the word-frequency list (npm ci in tools/wordlist/frequency)"
  npm ci --prefix "$frequency_dir" --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null
  cp "$frequency_dir/package-lock.json" "$frequency_dir/node_modules/.installed-lock.json"
fi
