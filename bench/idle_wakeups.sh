#!/usr/bin/env bash
# Counts how often a door waiting at a prompt wakes up: a sample host, the
# built ostlin with a telnet caller on a loopback socket who answers the ANSI
# probe and then types nothing; the context switches of the door process
# (voluntary + nonvoluntary, /proc/<pid>/status) are read before and after.
# usage: bench/idle_wakeups.sh [build dir] [seconds]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=${2:-60}
work=$(mktemp -d)
door=
caller=
cleanup() {
    [[ -n $caller ]] && kill "$caller" 2>/dev/null || true
    [[ -n $door ]] && kill "$door" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
"$build/ostlin-host" init "$work/host" >/dev/null
# A remote session on COM1 (drop file lines 9 and 12).
sed -i -e '9s/.*/1\r/' -e '12s/.*/UART\r/' "$work/host/lord/INFO.1"
port=$(( 20000 + RANDOM % 20000 ))
(cd "$work" && exec env OSTLIN_CONSOLE=none OSTLIN_COM1="listen:127.0.0.1:$port" \
    "$build/ostlin" "/CP$work/host/court" /N1) &
door=$!
for _ in $(seq 100); do
    { exec 3<>"/dev/tcp/127.0.0.1/$port"; } 2>/dev/null && break
    sleep 0.1
done
printf '\033[1;1R' >&3
cat <&3 >/dev/null &
caller=$!
sleep 5  # start-up and the title screen, then the door waits for a key
switches() { awk '/^(non)?voluntary_ctxt_switches/ {n += $2} END {print n}' "/proc/$door/status"; }
before=$(switches)
sleep "$seconds"
after=$(switches)
echo "door waiting at a prompt for ${seconds} s: $(( after - before )) context switches" \
     "($(awk -v n=$(( after - before )) -v s="$seconds" 'BEGIN {printf "%.1f", n * 60 / s}') a minute)"
