#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer (in build-fuzz) and runs each for the given
# seconds (default 60) over a scratch copy of its seed corpus, so the source
# tree stays as it is. Prints each target's executions and findings; exits
# non-zero when any target crashed or broke an invariant. OSTLIN_JOBS limits
# how many targets run at once.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=${OSTLIN_JOBS:-$(nproc)}
root=$(pwd)

CXX=clang++ cmake -S . -B build-fuzz -DOSTLIN_FUZZ=ON -DOSTLIN_SANITIZE=ON -DOSTLIN_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j "$jobs"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/ostlin-fuzz-run-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Runs one target; its summary line goes to $scratch/<target>.result.
run_target() {
  local target=$1 dir="$scratch/$1"
  mkdir -p "$dir/corpus" "$dir/artifacts"
  cp "$root/fuzz/corpus/$target/"* "$dir/corpus/"
  local dict=()
  [ -f "$root/fuzz/$target.dict" ] && dict=("-dict=$root/fuzz/$target.dict")
  local status=0
  (cd "$dir" && "$root/build-fuzz/${target}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
     -artifact_prefix="$dir/artifacts/" "${dict[@]}" "$dir/corpus" >"$dir/log" 2>&1) || status=$?
  local runs findings
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -1)
  findings=$(find "$dir/artifacts" -type f | wc -l)
  if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ]; then
    {
      echo "FAIL $target: ${runs:-?} executions, $findings findings (exit $status)"
      grep -E "invariant broken|ERROR:|runtime error|SUMMARY" "$dir/log" | head -5 | sed 's/^/    /'
      for f in "$dir/artifacts"/*; do [ -f "$f" ] && echo "    input (base64): $(base64 -w0 "$f")"; done
    } >"$dir.result"
    return 1
  fi
  echo "ok   $target: ${runs:-?} executions, 0 findings" >"$dir.result"
}

targets=()
for src in fuzz/*_fuzz.cpp; do
  name=$(basename "$src" .cpp)
  targets+=("${name%_fuzz}")
done

echo "== fuzzing ${#targets[@]} targets for ${seconds}s each"
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_target "$target" &
done
wait || true
failed=0
for target in "${targets[@]}"; do
  if [ -f "$scratch/$target.result" ]; then cat "$scratch/$target.result"; else echo "FAIL $target: no result"; fi
  grep -q '^ok ' "$scratch/$target.result" 2>/dev/null || failed=1
done
exit $failed
