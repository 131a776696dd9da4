#!/usr/bin/env bash
# Measures the memory of many doors at once: N local sessions (headless
# console) on nodes 1..N of one sample host whose LORD directory holds 400
# more files, each left at its title prompt, then the mean proportional set
# size (PSS) of a door and its anonymous part (the heap and stacks). With a
# second build directory, the same for that build beside it.
# OSTLIN_BENCH_FILES sets how many files are added (400).
# usage: bench/door_memory.sh [build dir] [baseline build dir] [doors]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
baseline=${2:-}
[ -z "$baseline" ] || baseline=$(cd "$baseline" && pwd)
doors=${3:-99}

work=$(mktemp -d)
pids=()
stop_doors() {
    [ ${#pids[@]} -eq 0 ] || kill -TERM "${pids[@]}" 2>/dev/null || true
    [ ${#pids[@]} -eq 0 ] || wait "${pids[@]}" 2>/dev/null || true
    pids=()
}
trap 'stop_doors; rm -rf "$work"' EXIT

# usage: measure LABEL BUILD_DIR
measure() {
    local label=$1 bin=$2 host=$work/host
    rm -rf "$host"
    "$bin/ostlin-host" init "$host" >/dev/null
    for i in $(seq "${OSTLIN_BENCH_FILES:-400}"); do : >"$host/lord/FILE$i.DAT"; done
    for n in $(seq 2 "$doors"); do
        cp "$host/lord/INFO.1" "$host/lord/INFO.$n"
        [ ! -f "$host/lord/NODE1.DAT" ] || cp "$host/lord/NODE1.DAT" "$host/lord/NODE$n.DAT"
    done
    for n in $(seq "$doors"); do
        (cd "$host/court" && exec env OSTLIN_CONSOLE=none "$bin/ostlin" "/CP$host/court" "/N$n" \
            </dev/null >/dev/null 2>&1) &
        pids+=($!)
    done
    # Past the start-up's one-second pause, every door sleeps at its prompt.
    sleep 3
    local total=0 anon=0 counted=0 pss pa
    for pid in "${pids[@]}"; do
        pss=$(awk '/^Pss:/ { print $2 }' "/proc/$pid/smaps_rollup" 2>/dev/null || true)
        pa=$(awk '/^Pss_Anon:/ { print $2 }' "/proc/$pid/smaps_rollup" 2>/dev/null || true)
        [ -n "$pss" ] || continue
        total=$((total + pss))
        anon=$((anon + ${pa:-0}))
        counted=$((counted + 1))
    done
    stop_doors
    if [ "$counted" -ne "$doors" ]; then
        echo "$label: only $counted of $doors doors were running at their prompt" >&2
        exit 1
    fi
    awk -v l="$label" -v t="$total" -v a="$anon" -v n="$counted" 'BEGIN {
        printf "%-9s %d doors: %.0f kB PSS per door, %.0f kB of it anonymous\n", l ":", n, t / n, a / n }'
}

measure this "$build"
[ -z "$baseline" ] || measure baseline "$baseline"
