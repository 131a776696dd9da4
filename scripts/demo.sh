#!/usr/bin/env bash
# Builds the module and plays a local session on a bundled sample host.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTLIN_TESTS=OFF >/dev/null
cmake --build build-release -j "$(nproc)" --target ostlin ostlin-host
host=demo-host
[ -d "$host" ] || ./build-release/ostlin-host init "$host" >/dev/null
# A host deeper than the configuration's 31-character fields is reached
# through drive L:, which ostlin-host init then writes into ZIVIRU.DAT.
export OSTLIN_DRIVE_L="$(pwd)/$host"
cd "$host/court"
# Backslashes: a checkout under a path such as /home/nina must not read as
# the /N switch.
exec ../../build-release/ostlin "/CP${PWD//\//\\}" /N1
