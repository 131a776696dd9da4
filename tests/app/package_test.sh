#!/usr/bin/env bash
# A built Debian package passes lintian with no error and no warning, and
# its control fields name the architecture and the libraries it runs on,
# and recommend websockify.
#   package_test.sh PACKAGE.deb ARCH
set -euo pipefail
deb=$1
arch=$2
fail() { echo "FAIL: $deb: $*" >&2; exit 1; }
# lintian warns that it runs as root; that line is not about the package.
report=$(lintian --fail-on none --no-tag-display-limit "$deb" 2>&1 | grep -v 'running with root privileges' || true)
problems=$(grep -E '^[EW]: ' <<<"$report" || true)
[ -z "$problems" ] || fail "lintian: $problems"
[ "$(dpkg-deb --field "$deb" Architecture)" = "$arch" ] || fail "Architecture: $(dpkg-deb --field "$deb" Architecture)"
depends=$(dpkg-deb --field "$deb" Depends)
for library in libc6 libncursesw6 libtelnet2 libstdc++6; do
    [[ ", $depends" == *", $library"[\ ,]* || ", $depends" == *", $library" ]] || fail "Depends lacks $library: $depends"
done
# The browser page's bridge is recommended, not required.
[ "$(dpkg-deb --field "$deb" Recommends)" = websockify ] || fail "Recommends: $(dpkg-deb --field "$deb" Recommends)"
echo "$deb: lintian clean, $arch, Depends: $depends, Recommends: websockify"
