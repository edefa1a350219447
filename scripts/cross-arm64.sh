#!/usr/bin/env bash
# Cross-compiles the game for arm64 (64-bit ARM Linux, such as a Linux phone) with Debian's cross
# toolchain and arm64 library packages, makes the arm64 .deb and runs the arm64 program under
# user-mode emulation (qemu-user-static): the boot to the main menu from the build folder, then
# the package check (scripts/check-package.sh: install into a throw-away root, one game played
# with the installed program, purge).
#
#   bash scripts/cross-arm64.sh          the package ends up in build/cross-arm64/
#   bash scripts/cross-arm64.sh --suite  also compiles the GoogleTest suites for arm64 and runs
#                                        them under emulation (much longer)
#
# Everything arm64 happens inside a throw-away Debian 12 root made with debootstrap
# (build/cross-arm64/root, kept for the next run), where arm64 is added as a second dpkg
# architecture: this machine's own packages are never touched. Needs root (or sudo) for
# debootstrap and chroot, and installs debootstrap when it is missing. The resources are taken
# from this machine's default build (built first when missing); only the program is compiled for
# arm64. BTW_CROSS_JOBS sets the compile jobs (default: the processors, at most 6).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
out=$repo/build/cross-arm64
root=$out/root
jobs=${BTW_CROSS_JOBS:-$(($(nproc) < 6 ? $(nproc) : 6))}
started=$(date +%s)
step() { echo "== cross-arm64 [$(($(date +%s) - started)) s]: $*"; }

suite=0
case "${1:-}" in
  --suite) suite=1 ;;
  "") ;;
  *) echo "usage: $0 [--suite]" >&2; exit 2 ;;
esac
if [ "$(id -u)" -ne 0 ]; then
  exec sudo --preserve-env=BTW_CROSS_JOBS bash "$0" "$@"
fi

# The packages of the throw-away root: the cross toolchain and build tools for this machine,
# the libraries for arm64, the emulator.
host_tools=(crossbuild-essential-arm64 cmake make pkg-config dpkg-dev file qemu-user-static librsvg2-bin
  ca-certificates man-db desktop-file-utils appstream)
arm64_libs=(libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libcurl4-openssl-dev libsimdjson-dev libgtest-dev libgmock-dev)
arch_all=(nlohmann-json3-dev fonts-dejavu-core)
wanted="${host_tools[*]} ${arm64_libs[*]/%/:arm64} ${arch_all[*]}"

# Runs a command in the root, with /proc and /dev mounted in a mount namespace of its own, so
# that the mounts go when the command ends, whatever happens.
in_root() {
  unshare --mount --propagation private /bin/sh -c '
    mount -t proc proc "$1/proc" && mount --rbind /dev "$1/dev" || exit 1
    exec chroot "$1" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
      LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive /bin/bash -euo pipefail -c "$2"
  ' sh "$root" "$1"
}

if ! command -v debootstrap >/dev/null 2>&1; then
  step "installing debootstrap"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap
fi

# ---- the resources, from this machine's build ---------------------------------------------------
if [ ! -f "$repo/build/shared/assets/.stamp" ] || [ ! -d "$repo/build/default/tutorial-art" ]; then
  step "building this machine's resources (default preset)"
  (cd "$repo" && bash scripts/setup.sh && cmake --preset default >/dev/null &&
    cmake --build --preset default -j"$jobs" --target tutorial-art >/dev/null)
fi

# ---- the throw-away root ------------------------------------------------------------------------
if [ ! -f "$root/.btw-base" ]; then
  step "making a Debian 12 root with debootstrap (once)"
  rm -rf "$root"
  mkdir -p "$out"
  debootstrap --variant=minbase --arch=amd64 bookworm "$root" >"$out/debootstrap.log" 2>&1 ||
    { tail -n 20 "$out/debootstrap.log" >&2; exit 1; }
  touch "$root/.btw-base"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
if [ "$(cat "$root/.btw-packages" 2>/dev/null)" != "$wanted" ]; then
  step "installing the cross toolchain and the arm64 libraries in the root"
  in_root "dpkg --add-architecture arm64 && apt-get update -qq &&
    apt-get install -y -qq --no-install-recommends $wanted" >"$out/apt.log" 2>&1 ||
    { tail -n 30 "$out/apt.log" >&2; exit 1; }
  echo "$wanted" >"$root/.btw-packages"
fi

# ---- the sources and the resources into the root ------------------------------------------------
step "copying the sources and the resources"
rm -rf "$root/src" "$root/shared" "$root/out"
mkdir -p "$root/src" "$root/shared" "$root/out"
(cd "$repo" && git ls-files -z --cached --others --exclude-standard |
  tar --null -T - -cf - | tar -C "$root/src" -xf -)
cp -a "$repo/build/shared/assets" "$root/shared/assets"

# ---- the arm64 build ----------------------------------------------------------------------------
step "cross-compiling with $jobs jobs"
in_root "cmake -S /src -B /build -DCMAKE_TOOLCHAIN_FILE=/src/cmake/toolchain-arm64.cmake \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBTW_BENCHMARKS=OFF -DBTW_SHARED_DIR=/shared \
    -DBTW_PREBUILT_RESOURCES=ON -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null &&
  cmake --build /build -j$jobs --target brisk-tile-words package-files assets" \
  >"$out/build.log" 2>&1 || { tail -n 40 "$out/build.log" >&2; exit 1; }
in_root "file /build/app/brisk-tile-words" | sed 's|^/build/|  |'

# ---- under emulation ----------------------------------------------------------------------------
step "booting to the main menu under qemu-aarch64-static"
in_root "mkdir -p /tmp/boot && cd /tmp/boot &&
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy qemu-aarch64-static /build/app/brisk-tile-words \
    --headless --log --seed 7 --data-dir /tmp/boot/data \
    --script /src/tests/app/scripts/boot_to_menu.script" >"$out/boot.log" 2>&1 ||
  { tail -n 30 "$out/boot.log" >&2; exit 1; }
grep -q 'The current scene is: scene_mainMenu' "$out/boot.log" ||
  { echo "cross-arm64: the arm64 program did not reach the main menu" >&2; exit 1; }

# The package: only what is built is installed (the tests are not compiled for arm64), and
# dpkg-shlibdeps reads the arm64 program as arm64.
step "making the arm64 package"
in_root "DEB_HOST_ARCH=arm64 cpack --config /build/CPackConfig.cmake -B /out" >"$out/cpack.log" 2>&1 ||
  { tail -n 30 "$out/cpack.log" >&2; exit 1; }
rm -f "$out"/*.deb
cp "$root"/out/*.deb "$out/"

step "the arm64 package installed, one game played, purged (scripts/check-package.sh)"
in_root "DEB_HOST_ARCH=arm64 BTW_RUN_PREFIX=qemu-aarch64-static \
  bash /src/scripts/check-package.sh /build"

# ---- the suites under emulation (--suite) -------------------------------------------------------
# CTest runs each GoogleTest executable through the toolchain's emulator. The tests that start
# the program from a script (test_* are the GoogleTest ones) are left out: they run the arm64
# program directly, which this machine cannot without a binfmt handler, and registering one would
# change the machine for everybody. test_tools_tutorialart is left out too: it checks the
# tutorial pictures against the run of the game that made them, which only a native build makes
# (the cross build took the pictures as they are).
if [ "$suite" -eq 1 ]; then
  step "compiling the GoogleTest suites for arm64"
  in_root "cmake --build /build -j$jobs" >"$out/suite-build.log" 2>&1 ||
    { tail -n 40 "$out/suite-build.log" >&2; exit 1; }
  step "running the GoogleTest suites under qemu-aarch64-static"
  in_root "cd /build && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    ctest -R '^test_' -E '^test_tools_tutorialart$' -j$jobs --output-on-failure" 2>&1 | tee "$out/suite.log" | tail -n 15
fi
step "done: $(cd "$out" && ls ./*.deb)"
