#!/usr/bin/env bash
# Cross-builds everything with the tests for arm64 (or armhf) into
# build-qemu-ARCH/ and runs the whole test suite there under qemu-user, for
# when a change may behave differently on an ARM board:
#   test-qemu.sh [arm64|armhf]
# The tests start the built programs as children, so the kernel must hand
# ARM programs to qemu by itself (binfmt_misc, as the qemu-user-binfmt
# package registers it); without that the script says so and stops.
set -euo pipefail
cd "$(dirname "$0")/.."
arch=${1:-arm64}
case "$arch" in
  arm64) qemu=qemu-aarch64 ;;
  armhf) qemu=qemu-arm ;;
  *) echo "usage: test-qemu.sh [arm64|armhf]" >&2; exit 2 ;;
esac
bash scripts/deps.sh test
bash scripts/deps.sh cross "$arch"
bash scripts/deps.sh qemu "$arch"
if [ ! -e "/proc/sys/fs/binfmt_misc/$qemu" ]; then
  echo "test-qemu.sh: the kernel does not run $arch programs through $qemu (no binfmt_misc entry" >&2
  echo "  /proc/sys/fs/binfmt_misc/$qemu); install qemu-user-binfmt on a machine that allows it." >&2
  exit 1
fi
source scripts/cross-flags.sh
cross_flags "$arch"
# OSTLIN_JOBS limits the parallel jobs on a shared machine.
jobs=${OSTLIN_JOBS:-$(nproc)}
dir=build-qemu-$arch
cmake -S . -B "$dir" "${cross[@]}" -DCMAKE_CROSSCOMPILING_EMULATOR="$qemu" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DOSTLIN_WERROR=ON -DOSTLIN_TESTS=ON >/dev/null
cmake --build "$dir" -j "$jobs"
echo "== tests ($arch under $qemu)"
(cd "$dir" && ctest --output-on-failure -j "$jobs")
