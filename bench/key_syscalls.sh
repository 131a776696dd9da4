#!/usr/bin/env bash
# Counts the system calls of the key path: runs build/key_path under strace
# and, for each thread that names itself ("door", "floor"), counts its calls
# inside the stretches the typing thread marks with getppid(), per key.
# usage: bench/key_syscalls.sh [build dir]   (built with -DOSTLIN_BENCH=ON)
set -euo pipefail
build=${1:-build}
trace=$(mktemp)
trap 'rm -f "$trace"' EXIT
# Echoed keys: 10000 letters for each server; ignored bytes: 1000 "{" and the closing letter.
count() {  # filter keys-per-run
    strace -f -qq -o "$trace" "$build/key_path" --benchmark_filter="$1" >/dev/null 2>&1
    awk -v keys="$2" '
        /prctl\(PR_SET_NAME, "(door|floor)"/ { match($0, /"[a-z]+"/); name[$1] = substr($0, RSTART + 1, RLENGTH - 2) }
        / getppid\(/ { inside = !inside; next }
        inside && ($1 in name) && $2 != "<..." {
            calls[name[$1]]++
            call = $2; sub(/\(.*/, "", call); byName[name[$1] " " call]++
        }
        END {
            for (n in calls) printf "%s: %.2f system calls per key\n", n, calls[n] / keys
            for (k in byName) printf "  %s %.2f\n", k, byName[k] / keys
            if (("door" in calls) && ("floor" in calls)) printf "door to floor: %.2f\n", calls["door"] / calls["floor"]
        }' "$trace" | sort
}
echo "== an echoed key at a line prompt, beside the echo floor"
count EchoedKey 10000
echo "== a received byte that produces no output, at typing pace"
count IgnoredByte 1000
