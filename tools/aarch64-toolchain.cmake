# Cross-compiles for 64-bit ARM Linux with Debian's cross toolchain (g++-aarch64-linux-gnu) against the
# multiarch arm64 libraries (the `:arm64` -dev packages), and runs the built programs under qemu's user-mode
# emulator. tools/arm64.sh installs all of it and uses this file:
#   cmake -S . -B build/arm64 -DCMAKE_TOOLCHAIN_FILE=tools/aarch64-toolchain.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Multiarch: arm64 libraries and their CMake and pkg-config files live under /usr/lib/aarch64-linux-gnu, the
# headers they share with amd64 under /usr/include. Searching only the arm64 folders keeps the host's
# x86_64 libraries out of the link.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# No -L and no QEMU_LD_PREFIX: the arm64 loader and C library are installed where the binaries look for them
# (/lib/ld-linux-aarch64.so.1), and a prefix would mix in a second, mismatched loader.
find_program(VANTREL_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VANTREL_QEMU_AARCH64})
