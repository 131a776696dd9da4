#!/usr/bin/env bash
# Builds the Debian package of ostlin and ostlin-host (with the man pages,
# the README and the BBS recipes) into build-package/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh package
# OSTLIN_JOBS limits the parallel jobs on a shared machine.
jobs=${OSTLIN_JOBS:-$(nproc)}
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DOSTLIN_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build build-package -j "$jobs" --target ostlin ostlin-host
(cd build-package && cpack -G DEB >/dev/null)
deb=$(ls build-package/ostlin_*.deb)
echo "$deb"
dpkg-deb --field "$deb" Package Version Depends
