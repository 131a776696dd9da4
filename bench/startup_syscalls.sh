#!/usr/bin/env bash
# Counts the system calls of a local session from exec to the title prompt,
# the dynamic loader included, for both ways of writing ZIVIRU.DAT: a
# lower-case POSIX path (upper-cased by the configuration rule, so every
# component is found case-blind) and an upper-case path on a drive letter
# mapped by OSTLIN_DRIVE_L. The title prompt is the first wait that blocks on
# a descriptor (the start-up's one-second pause waits on none in a headless
# session); the door is stopped there.
# usage: bench/startup_syscalls.sh [build dir]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
goal=220
# Measured with this script before directories were listed once per session.
declare -A before=([lower-case]=402 [drive-letter]=259)

# The host sits right under /tmp, so its LORD directory is as deep as
# /srv/bbs/lord.
host=$(mktemp -d /tmp/ostlin-bench-XXXXXX)
traces=$(mktemp -d)
trap 'rm -rf "$host" "$traces"' EXIT

# The door's calls up to and including its first blocking wait; nothing
# until it has got there. A wait with a zero timeout looks and goes on; a
# poll on no descriptor is the pause. A blocking call shows as its first half
# while it waits (epoll_wait's timeout is printed only when it returns).
count_to_prompt() {
    awk 'NR == 1 { door = $1 }
         $1 != door || $2 ~ /^<\.\.\./ { next }
         { n++ }
         /\], [0-9]+, 0(\)|, )/ || /tv_sec=0, tv_nsec=0\}/ { next }
         $2 ~ /^p?poll\(\[\{/ || $2 ~ /^epoll_(p?wait|pwait2)\(/ { print n; exit }' "$1"
}

# usage: measure STYLE MODULE_DIR_ARGUMENT [env assignments...]
measure() {
    local style=$1 module=$2
    shift 2
    local trace=$traces/$style
    rm -rf "$host/lord" "$host/court"
    "$build/ostlin-host" init "$host" >/dev/null
    case $style in
        lower-case) printf '%s\r\n%s\r\n' "$host/lord" "$host/court" >"$host/court/ZIVIRU.DAT" ;;
        drive-letter) printf 'L:\\LORD\\\r\nL:\\COURT\\\r\n' >"$host/court/ZIVIRU.DAT" ;;
    esac
    (cd "$host/court" && exec env OSTLIN_CONSOLE=none "$@" \
        strace -qq -f -o "$trace" "$build/ostlin" "/CP$module" /N1 </dev/null >/dev/null 2>&1) &
    local runner=$! n="" seen=""
    # At the prompt the count stays as it is.
    for _ in $(seq 200); do
        sleep 0.05
        n=$(count_to_prompt "$trace" 2>/dev/null || true)
        [[ -n $n && $n == "$seen" ]] && break
        seen=$n
    done
    local door
    door=$(awk 'NR == 1 { print $1; exit }' "$trace")
    kill -TERM "$door" 2>/dev/null || true
    wait "$runner" 2>/dev/null || true
    if [[ -z $n ]]; then
        echo "$style: the door did not reach the title prompt" >&2
        exit 1
    fi
    awk -v s="$style" -v n="$n" -v g="$goal" -v b="${before[$style]}" 'BEGIN {
        printf "%-13s %4d calls from exec to the title prompt: %.2f of the %d goal, %.2f of the %d before\n",
               s ":", n, n / g, g, n / b, b }'
}

measure lower-case "$host/court"
measure drive-letter 'L:\COURT' OSTLIN_DRIVE_L="$host"
