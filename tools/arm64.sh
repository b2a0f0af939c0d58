#!/usr/bin/env bash
# Cross-builds the whole tree for 64-bit ARM Linux and runs the test suite under qemu's user-mode emulator.
# Not part of ./test: the first run adds arm64 to the machine's package architectures and installs Debian's
# cross toolchain, the arm64 -dev packages and qemu-user (after a dry run shows nothing would be removed).
#
#   tools/arm64.sh                 install what is missing, build into build/arm64, run every test
#   tools/arm64.sh -R Runner       the same, passing the arguments after the options to ctest
#   tools/arm64.sh --no-test       install and build only
#   tools/arm64.sh --install-only  install only
# ARM64_JOBS sets the build's parallelism (4), ARM64_TEST_JOBS the tests' (4).
set -euo pipefail
cd "$(dirname "$0")/.."

run_tests=1
build=1
while [ $# -gt 0 ]; do
  case "$1" in
    --no-test) run_tests=0; shift ;;
    --install-only) run_tests=0; build=0; shift ;;
    *) break ;;
  esac
done

# The cross toolchain and qemu are host (amd64) packages; the libraries are arm64 ones. The header-only
# libraries (glm, nlohmann-json) are architecture-independent and come from tools/deps.sh.
host_packages=(g++-aarch64-linux-gnu qemu-user)
arm64_packages=(libbullet-dev libsdl2-dev libsdl2-image-dev libopenal-dev libsqlite3-dev libcurl4-openssl-dev
  libgtest-dev libgmock-dev libgles-dev libegl-dev libfreetype-dev zlib1g-dev)
# What the programs load at run time without linking it: Mesa's EGL and GL drivers for the offscreen window.
arm64_runtime=(libegl-mesa0 libgl1-mesa-dri)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

install_missing() {
  tools/deps.sh
  local missing=() p
  for p in "${host_packages[@]}"; do installed "$p" || missing+=("$p"); done
  for p in "${arm64_packages[@]}" "${arm64_runtime[@]}"; do installed "$p:arm64" || missing+=("$p:arm64"); done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "arm64: need root to install: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  local added=0
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    echo "arm64: adding the arm64 package architecture"
    dpkg --add-architecture arm64
    added=1
  fi
  apt-get update -qq
  # A dry run first: the machine is shared, so nothing already installed may be removed. Multiarch keeps the
  # amd64 and arm64 builds of a library at one version, so installed amd64 libraries may be upgraded.
  local plan
  plan=$(apt-get -s install --no-install-recommends "${missing[@]}")
  local removals upgrades
  removals=$(grep '^Remv ' <<<"$plan" || true)
  upgrades=$(grep -E '^Inst [^ ]+ \[' <<<"$plan" | awk '{print $2}' || true)
  if [ -n "$removals" ]; then
    echo "arm64: refusing to install: the dry run would remove installed packages:" >&2
    echo "$removals" >&2
    if [ $added -eq 1 ] && ! dpkg -l | awk '$1 == "ii" && $2 ~ /:arm64$/' | grep -q .; then
      dpkg --remove-architecture arm64 && apt-get update -qq || true
    fi
    exit 1
  fi
  if [ -n "$upgrades" ]; then
    echo "arm64: $(wc -l <<<"$upgrades") installed packages are upgraded to the version of their arm64 twin:"
    echo "$upgrades" | tr '\n' ' ' | fold -s -w 110
    echo
  fi
  echo "arm64: installing ${missing[*]}"
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

install_missing
[ $build -eq 1 ] || exit 0

# The same kind of build as ./test's, without the sanitizers (they do not run under user-mode qemu).
export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-$(command -v ccache || true)}
export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-$(command -v ccache || true)}
cmake -S . -B build/arm64 -DCMAKE_TOOLCHAIN_FILE="$PWD/tools/aarch64-toolchain.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_BENCH=OFF -DVANTREL_WERROR=ON >/dev/null
start=$(date +%s)
cmake --build build/arm64 -j"${ARM64_JOBS:-4}"
echo "arm64: build took $(( $(date +%s) - start )) s"
file build/arm64/vantrel-headless | grep -q "ARM aarch64" || { echo "arm64: the build is not for arm64" >&2; exit 1; }
[ $run_tests -eq 1 ] || exit 0

# A prefix would load a second loader beside the installed arm64 one, and threaded tests hang.
unset QEMU_LD_PREFIX
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
start=$(date +%s)
status=0
ctest --test-dir build/arm64 --output-on-failure -j"${ARM64_TEST_JOBS:-4}" "$@" || status=$?
echo "arm64: tests took $(( $(date +%s) - start )) s"
exit $status
