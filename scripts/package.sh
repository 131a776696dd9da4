#!/usr/bin/env bash
# Builds the Debian package of ostlin and ostlin-host (with the man pages,
# the README, the BBS recipes and the browser page, whose terminal library
# npm installs from the page's lock file) into build-package/, or cross-builds it
# for another architecture into build-package-ARCH/:
#   package.sh [ARCH]      ARCH: arm64, armhf (default: this machine's)
# The programs are built with Debian's hardening flags; DEBFULLNAME and
# DEBEMAIL, when set, name the package's maintainer.
set -euo pipefail
cd "$(dirname "$0")/.."
native=$(dpkg --print-architecture)
arch=${1:-$native}
dir=build-package
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTLIN_TESTS=OFF -DOSTLIN_WEB=ON -DCMAKE_INSTALL_PREFIX=/usr)
if [ "$arch" = "$native" ]; then
  bash scripts/deps.sh package
else
  case "$arch" in
    arm64 | armhf) ;;
    *) echo "package.sh: no cross build for $arch (arm64 or armhf)" >&2; exit 2 ;;
  esac
  bash scripts/deps.sh cross "$arch"
  dir=build-package-$arch
  source scripts/cross-flags.sh
  cross_flags "$arch"
  flags+=("${cross[@]}" -DCPACK_DEBIAN_PACKAGE_ARCHITECTURE="$arch")
fi
# dpkg-buildflags and dpkg-shlibdeps look at the architecture built for.
export DEB_HOST_ARCH=$arch DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags+=(-DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
        -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)")
[ -z "${DEBEMAIL:-}" ] || flags+=(-DOSTLIN_MAINTAINER="${DEBFULLNAME:-$DEBEMAIL} <$DEBEMAIL>")
# OSTLIN_JOBS limits the parallel jobs on a shared machine.
jobs=${OSTLIN_JOBS:-$(nproc)}
rm -f "$dir"/ostlin_*.deb
cmake -S . -B "$dir" "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$jobs" --target ostlin ostlin-host ostlin_docs ostlin_web
(cd "$dir" && cpack -G DEB >/dev/null)
deb=$(ls "$dir"/ostlin_*.deb)
echo "$deb"
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends
