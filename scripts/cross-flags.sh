# Sourced by package.sh and test-qemu.sh: cross_flags ARCH sets `cross` to
# the CMake flags of a cross build for ARCH (arm64, armhf) with Debian's
# cross compiler, and points pkg-config at the multiarch -dev packages.
cross_flags() {
  local triplet
  triplet=$(dpkg-architecture -a "$1" -qDEB_HOST_GNU_TYPE 2>/dev/null)
  export PKG_CONFIG_LIBDIR=/usr/lib/$triplet/pkgconfig:/usr/share/pkgconfig
  cross=(-DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR="${triplet%%-*}"
         -DCMAKE_CXX_COMPILER="$triplet-g++" -DCMAKE_STRIP="$(command -v "$triplet-strip")")
}
