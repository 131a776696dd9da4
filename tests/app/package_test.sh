#!/usr/bin/env bash
# A built Debian package passes lintian with no error and no warning, and
# its control fields name the architecture and the libraries it runs on,
# and recommend websockify. A 32-bit package's programs call the 64-bit
# forms of the file and time functions (readdir64, not readdir), so they
# list a directory of any file system and keep time past 2038.
#   package_test.sh PACKAGE.deb ARCH
set -euo pipefail
deb=$1
arch=$2
fail() { echo "FAIL: $deb: $*" >&2; exit 1; }
# lintian leaves its own temporary files behind; they go to a scratch folder
# that is removed with everything else this script makes.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# lintian warns that it runs as root; that line is not about the package.
report=$(TMPDIR=$scratch lintian --fail-on none --no-tag-display-limit "$deb" 2>&1 | grep -v 'running with root privileges' || true)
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
if [ "$(dpkg-architecture -a "$arch" -qDEB_HOST_ARCH_BITS 2>/dev/null)" = 32 ]; then
    unpacked=$scratch/unpacked
    dpkg-deb -x "$deb" "$unpacked"
    for program in ostlin ostlin-host; do
        imports=$(readelf -W --dyn-syms "$unpacked/usr/bin/$program" | awk '$7 == "UND" { sub(/@.*/, "", $8); print $8 }')
        for pair in readdir:readdir64 open:open64 clock_gettime:__clock_gettime64 localtime_r:__localtime64_r; do
            grep -qx "${pair%%:*}" <<<"$imports" && fail "$program calls ${pair%%:*}, not ${pair#*:}"
            grep -qx "${pair#*:}" <<<"$imports" || fail "$program does not call ${pair#*:}"
        done
    done
    echo "$deb: 32-bit programs call readdir64, open64, __clock_gettime64 and __localtime64_r"
fi
