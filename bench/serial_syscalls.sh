#!/usr/bin/env bash
# Counts the system calls a menu screen costs on the caller's line: runs the
# screen benchmark of serial_latency under strace and divides by the screens.
# usage: bench/serial_syscalls.sh [build dir]   (built with -DOSTLIN_BENCH=ON)
set -euo pipefail
build=${1:-build}
screens=1000
trace=$(mktemp)
trap 'rm -f "$trace"' EXIT
strace -f -qq -o "$trace" "$build/serial_latency" --benchmark_filter=MenuScreen >/dev/null 2>&1
# The thread that draws the screens is the one that sends to the caller.
sender=$(awk '/ sendto\(/ {print $1; exit}' "$trace")
sends=$(grep -c " sendto(" "$trace" || true)
# A call interrupted by another thread's shows twice ("unfinished", "resumed").
all=$(awk -v t="$sender" '$1 == t && $2 != "<..."' "$trace" | wc -l)
echo "screens: $screens"
echo "send calls per screen: $(awk -v n="$sends" -v s="$screens" 'BEGIN {printf "%.2f", n / s}')"
echo "system calls per screen (sending thread, set-up included): $(awk -v n="$all" -v s="$screens" 'BEGIN {printf "%.2f", n / s}')"
echo "calls of the sending thread by name:"
awk -v t="$sender" '$1 == t && $2 != "<..." {sub(/\(.*/, "", $2); print $2}' "$trace" | sort | uniq -c | sort -rn | head -8
