#!/usr/bin/env bash
# Installs every Debian package the project needs that is not installed yet.
# Quick when everything is already there: it only asks dpkg.
set -euo pipefail

PACKAGES=(
  # toolchain
  cmake g++ make pkg-config clang-format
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

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
