# Cross build for 64-bit ARM Linux with Debian's cross toolchain (crossbuild-essential-arm64) and
# the arm64 library packages installed beside the machine's own (multiarch, :arm64). Used by
# scripts/cross-arm64.sh inside its throw-away Debian root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# pkg-config reads the arm64 packages' .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
# Programs of the build run on this machine under user-mode emulation (qemu-user-static).
find_program(BTW_QEMU_AARCH64 qemu-aarch64-static)
if(BTW_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BTW_QEMU_AARCH64})
endif()
set(BTW_DEB_ARCHITECTURE arm64 CACHE STRING "Debian architecture of the package")
