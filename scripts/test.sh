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
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
done
# The fuzz targets, built with clang, each run over its seed corpus for a few
# seconds: a target that no longer builds or fails at once fails the run.
echo "== fuzz targets"
bash scripts/fuzz.sh "${OSTLIN_FUZZ_SECONDS:-5}"
after=$(tree_state)
if [ "$before" != "$after" ]; then
  echo "The test run left files in the source tree:" >&2
  diff <(echo "$before") <(echo "$after") >&2 || true
  exit 1
fi
