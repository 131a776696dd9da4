#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test, then does
# the same under AddressSanitizer and UndefinedBehaviorSanitizer, then runs
# the fuzz targets briefly, builds the packages and plays a session of the
# arm64 and of the armhf programs under qemu-user. Its last line is the
# verdict, "N passed, M failed": each test of the ctest runs counts, and so
# does each other stage (the fuzz targets, each package, each qemu session,
# the tests leaving nothing behind); it exits non-zero when anything failed.
set -euo pipefail
cd "$(dirname "$0")/.."
passed=0
failed=0
skipped=0
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ostlin-test-run-XXXXXX")
# The verdict ends the run however it ends; a step that stops it (a build
# that fails, say) counts as one failure.
finish() {
  local status=$?
  rm -rf "$scratch"
  [ "$status" -eq 0 ] || failed=$((failed + 1))
  echo "$passed passed, $failed failed$([ "$skipped" -eq 0 ] || echo ", $skipped skipped")"
  [ "$failed" -eq 0 ] || exit 1
}
trap finish EXIT
# Runs a stage that counts as one.
stage() {
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
}
# A ctest run counts each test as its summary line does, the skipped ones
# apart; a run that ends without a summary, or fails with no test failed,
# counts as one failure more.
count_ctest() {
  local dir=$1 status=0 summary bad total skips
  shift
  (cd "$dir" && ctest --output-on-failure -j "$jobs" "$@") | tee "$scratch/ctest.log" || status=$?
  summary=$(sed -n 's/.* \([0-9][0-9]*\) tests\{0,1\} failed out of \([0-9][0-9]*\)$/\1 \2/p' "$scratch/ctest.log" | tail -1)
  if [ -z "$summary" ]; then
    failed=$((failed + 1))
    return
  fi
  read -r bad total <<<"$summary"
  skips=$(grep -c ' (Skipped)$' "$scratch/ctest.log" || true)
  passed=$((passed + total - bad - skips))
  failed=$((failed + bad))
  skipped=$((skipped + skips))
  [ "$status" -eq 0 ] || [ "$bad" -gt 0 ] || failed=$((failed + 1))
}
bash scripts/deps.sh
# OSTLIN_JOBS limits the parallel jobs on a shared machine.
jobs=${OSTLIN_JOBS:-$(nproc)}
# What the source tree holds now; the run must leave it just so.
tree_state() { git status --porcelain --untracked-files=all 2>/dev/null || true; }
before=$(tree_state)
# tmux's sockets go to a folder of this run's own, to be seen empty at the
# end; the console's fallback folders are seen in /tmp before and after.
export TMUX_TMPDIR=$scratch/tmux
mkdir "$TMUX_TMPDIR"
console_folders() { ls -d /tmp/ostlin-console-* 2>/dev/null || true; }
folders_before=$(console_folders)
for variant in release sanitize; do
  dir=build-$variant
  flags=(-DOSTLIN_WERROR=ON -DOSTLIN_BENCH=ON)
  [ "$variant" = sanitize ] && flags+=(-DOSTLIN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DOSTLIN_BENCH=OFF)
  [ "$variant" = release ] && flags+=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
  cmake -S . -B "$dir" "${flags[@]}" >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "== tests ($variant)"
  # The install test builds its own unsanitized tree, and the slowed door's
  # run tests the tests' own waiting: once each is enough.
  skip=()
  [ "$variant" = sanitize ] && skip=(-LE "install|slow-writes")
  count_ctest "$dir" "${skip[@]}"
done
# The fuzz targets, built with clang, each run over its seed corpus for a few
# seconds: a target that no longer builds or fails at once fails the run.
echo "== fuzz targets"
stage bash scripts/fuzz.sh "${OSTLIN_FUZZ_SECONDS:-5}"
# The Debian packages: lintian-clean on this machine's architecture, arm64
# and armhf, with their control fields right; then the arm64 and the armhf
# programs, unpacked from their packages, each play a whole session under
# qemu-user.
echo "== packages"
package() {
  local deb
  deb=$(bash scripts/package.sh "$1" | grep '\.deb$') && bash tests/app/package_test.sh "$deb" "$1"
}
native=$(dpkg --print-architecture)
for arch in "$native" arm64 armhf; do
  stage package "$arch"
done
for run in arm64:qemu-aarch64 armhf:qemu-arm; do
  arch=${run%%:*} qemu=${run#*:}
  echo "== $arch under qemu-user"
  if bash scripts/deps.sh qemu && command -v "$qemu" >/dev/null; then
    stage bash tests/app/install_test.sh deb "build-package-$arch/ostlin_2.0_$arch.deb" "$qemu"
  elif [ "${CI:-}" = true ]; then
    echo "$qemu is missing (qemu-user): the $arch programs cannot be run, and CI fails without them" >&2
    failed=$((failed + 1))
  else
    echo "$qemu is missing (qemu-user): the $arch programs were NOT run" >&2
    skipped=$((skipped + 1))
  fi
done
left_nothing() {
  local after sockets folders
  after=$(tree_state)
  if [ "$before" != "$after" ]; then
    echo "The test run left files in the source tree:" >&2
    diff <(echo "$before") <(echo "$after") >&2 || true
    return 1
  fi
  sockets=$(find "$TMUX_TMPDIR" -type s)
  [ -z "$sockets" ] || { echo "The test run left tmux sockets: $sockets" >&2; return 1; }
  folders=$(comm -13 <(echo "$folders_before") <(console_folders))
  [ -z "$folders" ] || { echo "The test run left console folders: $folders" >&2; return 1; }
}
stage left_nothing
