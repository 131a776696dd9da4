#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test, then does
# the same under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# OSTLIN_JOBS limits the parallel jobs on a shared machine.
jobs=${OSTLIN_JOBS:-$(nproc)}
for variant in release sanitize; do
  dir=build-$variant
  flags=(-DOSTLIN_WERROR=ON -DOSTLIN_BENCH=ON)
  [ "$variant" = sanitize ] && flags+=(-DOSTLIN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DOSTLIN_BENCH=OFF)
  [ "$variant" = release ] && flags+=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
  cmake -S . -B "$dir" "${flags[@]}" >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "== tests ($variant)"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
done
