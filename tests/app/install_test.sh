#!/usr/bin/env bash
# Installs the programs into a scratch root and runs them there against a
# sample host: --help and --version, ostlin-host init, the man pages, the
# browser page where it was built, and a whole session with a caller on
# standard input and output.
#   install_test.sh source SOURCE_DIR CMAKE
#       configures and builds SOURCE_DIR as a sysop without GoogleTest would
#       (the tests left out), and installs it under its default prefix
#   install_test.sh deb PACKAGE.deb [RUNNER...]
#       unpacks a Debian package instead, and runs its programs through
#       RUNNER (qemu-aarch64 for an arm64 package)
set -euo pipefail
scratch=$(mktemp -d /tmp/oi-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
root=$scratch/root
run=()
case "$1" in
  source)
    build=$scratch/build
    "$3" -S "$2" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_DISABLE_FIND_PACKAGE_GTest=TRUE >"$scratch/configure.log" ||
        fail "configure: $(cat "$scratch/configure.log")"
    grep -q '^OSTLIN_TESTS:BOOL=OFF$' "$build/CMakeCache.txt" || fail "the tests were not left out without GoogleTest"
    "$3" --build "$build" -j "${OSTLIN_JOBS:-2}" >"$scratch/build.log" 2>&1 || fail "build: $(tail -20 "$scratch/build.log")"
    prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
    DESTDIR=$root "$3" --install "$build" >/dev/null
    ;;
  deb)
    prefix=/usr
    dpkg-deb -x "$2" "$root"
    run=("${@:3}")
    ;;
  *) fail "usage: install_test.sh source SOURCE_DIR CMAKE | deb PACKAGE.deb [RUNNER...]" ;;
esac
usr=$root$prefix
doc=share/doc/ostlin
for file in bin/ostlin bin/ostlin-host share/man/man1/ostlin.1.gz share/man/man1/ostlin-host.1.gz \
            $doc/README.md $doc/copyright $doc/changelog.gz $doc/examples/ostlin-node $doc/examples/lord-node \
            $doc/examples/inetd.conf $doc/examples/bbs-doors.txt $doc/examples/enigma-door.hjson \
            $doc/examples/systemd/ostlin-node1.socket $doc/examples/systemd/ostlin-node1@.service \
            $doc/examples/systemd/ostlin-web.socket $doc/examples/systemd/ostlin-web.service; do
    [ -f "$usr/$file" ] || fail "$file is not installed"
done
# The browser page, wherever it was built (always in the package).
if [ "$1" = deb ] || grep -q '^OSTLIN_WEB:BOOL=ON$' "$build/CMakeCache.txt"; then
    for file in index.html ostlin-web.js ostlin-web.css node_modules/@xterm/xterm/lib/xterm.js \
                node_modules/@xterm/xterm/css/xterm.css; do
        [ -f "$usr/share/ostlin/web/$file" ] || fail "share/ostlin/web/$file is not installed"
    done
fi
for program in bin/ostlin bin/ostlin-host $doc/examples/ostlin-node $doc/examples/lord-node; do
    [ -x "$usr/$program" ] || fail "$program is not executable"
done
# Nothing is installed outside the prefix.
[ -z "$(find "$root" -mindepth 1 -not -path "$usr" -not -path "$usr/*" -not -type d)" ] ||
    fail "installed outside $prefix: $(find "$root" -not -path "$usr/*" -not -type d)"

[ "$("${run[@]}" "$usr/bin/ostlin" --version)" = "ostlin (Ostlin's Court) v2.0" ] || fail "ostlin --version"
"${run[@]}" "$usr/bin/ostlin" --help | grep -q '^Usage: ostlin /CP' || fail "ostlin --help"
page=$(MANWIDTH=200 man -l "$usr/share/man/man1/ostlin.1.gz" 2>/dev/null)
[[ $page == *OSTLIN_COM* ]] || fail "man ostlin"
[[ $page == *"$prefix/$doc/examples"* ]] || fail "man ostlin does not name $prefix/$doc/examples"

host=$scratch/host
"${run[@]}" "$usr/bin/ostlin-host" init "$host" >/dev/null
[ -f "$host/lord/PLAYER.DAT" ] || fail "ostlin-host init wrote no PLAYER.DAT"
sed -i '9s/.*/1\r/' "$host/lord/INFO.1"  # COM1: the caller is remote
touch -d 2000-01-01 "$host/lord/PLAYER.DAT"
before=$(stat -c %Y "$host/lord/PLAYER.DAT")

# The caller on the door's standard input and output, through two fifos.
mkfifo "$scratch/keys" "$scratch/screen"
cd "$host/court"
OSTLIN_COM1=stdio "${run[@]}" "$usr/bin/ostlin" "/CP$host/court" /N1 <"$scratch/keys" >"$scratch/screen" &
door=$!
exec {keys}>"$scratch/keys" {screen}<"$scratch/screen"
seen=""
await() {
    local c
    while [[ $seen != *"$1"* ]]; do
        IFS= read -r -N 1 -t 20 -u "$screen" c || fail "no \"$1\" from the installed door; it sent: $seen"
        seen+=$c
    done
}
await $'\e[6n'
printf '\e[24;80R' >&"$keys"
await "What is your wish, "
# The key goes once the door sleeps in its key wait (state S in /proc): one
# sent sooner is thrown away as type-ahead.
for ((tries = 0; tries < 2000; tries++)); do
    [[ $(sed 's/.*) //' "/proc/$door/stat" 2>/dev/null) == S* ]] && break
    sleep 0.01
done
((tries < 2000)) || fail "the installed door never went to sleep waiting for a key"
printf 'q' >&"$keys"
await "Returning to LORD..."
wait "$door" || fail "ostlin ended with status $?"
[ "$(stat -c %Y "$host/lord/PLAYER.DAT")" != "$before" ] || fail "the player was not written back"
[ ! -e "$host/court/ZIVIRU.ERR" ] || fail "errors logged: $(cat "$host/court/ZIVIRU.ERR")"
echo "installed programs ran from $usr ${run[*]}"
