#!/usr/bin/env bash
# Builds the two programs into build/ and plays a local session on a sample
# host in build/demo-host.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh demo
# OSTLIN_JOBS limits the parallel jobs on a shared machine.
jobs=${OSTLIN_JOBS:-$(nproc)}
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTLIN_TESTS=OFF >/dev/null
cmake --build build -j "$jobs" --target ostlin ostlin-host
host=$PWD/build/demo-host
[ -d "$host" ] || ./build/ostlin-host init "$host" >/dev/null
# A host deeper than the configuration's 31-character fields is reached
# through drive L:, which ostlin-host init then writes into ZIVIRU.DAT.
export OSTLIN_DRIVE_L=$host
cd "$host/court"
exec ../../ostlin "/CP$host/court" /N1
