#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR and runs the installed programs
# there against a sample host: --help and --version, ostlin-host init, the
# man pages, and a whole session with a caller on standard input and output.
set -euo pipefail
build=$1
cmake=$2
scratch=$(mktemp -d /tmp/oi-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR=$scratch/root "$cmake" --install "$build" --prefix /usr >/dev/null
usr=$scratch/root/usr
for file in bin/ostlin bin/ostlin-host share/man/man1/ostlin.1 share/man/man1/ostlin-host.1 \
            share/doc/ostlin/README.md share/doc/ostlin/examples/ostlin-node \
            share/doc/ostlin/examples/inetd.conf share/doc/ostlin/examples/bbs-doors.txt \
            share/doc/ostlin/examples/systemd/ostlin-node1.socket \
            share/doc/ostlin/examples/systemd/ostlin-node1@.service; do
    [ -f "$usr/$file" ] || fail "$file is not installed"
done
for program in bin/ostlin bin/ostlin-host share/doc/ostlin/examples/ostlin-node; do
    [ -x "$usr/$program" ] || fail "$program is not executable"
done
# Nothing is installed outside the prefix.
[ "$(ls "$scratch/root")" = usr ] || fail "installed outside /usr: $(ls "$scratch/root")"

[ "$("$usr/bin/ostlin" --version)" = "ostlin (Ostlin's Court) v2.0" ] || fail "ostlin --version"
"$usr/bin/ostlin" --help | grep -q '^Usage: ostlin /CP' || fail "ostlin --help"
MANWIDTH=80 man -l "$usr/share/man/man1/ostlin.1" 2>/dev/null | grep -q 'OSTLIN_COM' || fail "man ostlin"

host=$scratch/host
"$usr/bin/ostlin-host" init "$host" >/dev/null
[ -f "$host/lord/PLAYER.DAT" ] || fail "ostlin-host init wrote no PLAYER.DAT"
sed -i '9s/.*/1\r/' "$host/lord/INFO.1"  # COM1: the caller is remote
touch -d 2000-01-01 "$host/lord/PLAYER.DAT"
before=$(stat -c %Y "$host/lord/PLAYER.DAT")

# The caller on the door's standard input and output, through two fifos.
mkfifo "$scratch/keys" "$scratch/screen"
cd "$host/court"
OSTLIN_COM1=stdio "$usr/bin/ostlin" "/CP$host/court" /N1 <"$scratch/keys" >"$scratch/screen" &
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
sleep 0.5  # the key comes once the door waits for it
printf 'q' >&"$keys"
await "Returning to LORD..."
wait "$door" || fail "ostlin ended with status $?"
[ "$(stat -c %Y "$host/lord/PLAYER.DAT")" != "$before" ] || fail "the player was not written back"
[ ! -e "$host/court/ZIVIRU.ERR" ] || fail "errors logged: $(cat "$host/court/ZIVIRU.ERR")"
echo "installed programs ran from $usr"
