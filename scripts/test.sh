#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test, then does
# the same under AddressSanitizer and UndefinedBehaviorSanitizer, then runs
# the fuzz targets briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# OSTLIN_JOBS limits the parallel jobs on a shared machine.
jobs=${OSTLIN_JOBS:-$(nproc)}
# What the source tree holds now; the run must leave it just so.
tree_state() { git status --porcelain --untracked-files=all 2>/dev/null || true; }
before=$(tree_state)
for variant in release sanitize; do
  dir=build-$variant
  flags=(-DOSTLIN_WERROR=ON -DOSTLIN_BENCH=ON)
  [ "$variant" = sanitize ] && flags+=(-DOSTLIN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DOSTLIN_BENCH=OFF)
  [ "$variant" = release ] && flags+=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
  cmake -S . -B "$dir" "${flags[@]}" >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "== tests ($variant)"
  # The install test builds its own unsanitized tree: once is enough.
  skip=()
  [ "$variant" = sanitize ] && skip=(-LE install)
  (cd "$dir" && ctest --output-on-failure -j "$jobs" "${skip[@]}")
done
# The fuzz targets, built with clang, each run over its seed corpus for a few
# seconds: a target that no longer builds or fails at once fails the run.
echo "== fuzz targets"
bash scripts/fuzz.sh "${OSTLIN_FUZZ_SECONDS:-5}"
# The Debian packages: lintian-clean on this machine's architecture, arm64
# and armhf, with their control fields right; then the arm64 and the armhf
# programs, unpacked from their packages, each play a whole session under
# qemu-user.
echo "== packages"
native=$(dpkg --print-architecture)
for arch in "$native" arm64 armhf; do
  deb=$(bash scripts/package.sh "$arch" | grep '\.deb$')
  bash tests/app/package_test.sh "$deb" "$arch"
done
for run in arm64:qemu-aarch64 armhf:qemu-arm; do
  arch=${run%%:*} qemu=${run#*:}
  echo "== $arch under qemu-user"
  if bash scripts/deps.sh qemu && command -v "$qemu" >/dev/null; then
    bash tests/app/install_test.sh deb "build-package-$arch/ostlin_2.0_$arch.deb" "$qemu"
  elif [ "${CI:-}" = true ]; then
    echo "$qemu is missing (qemu-user): the $arch programs cannot be run, and CI fails without them" >&2
    exit 1
  else
    echo "$qemu is missing (qemu-user): the $arch programs were NOT run" >&2
  fi
done
after=$(tree_state)
if [ "$before" != "$after" ]; then
  echo "The test run left files in the source tree:" >&2
  diff <(echo "$before") <(echo "$after") >&2 || true
  exit 1
fi
