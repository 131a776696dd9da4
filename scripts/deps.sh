#!/usr/bin/env bash
# Installs the Debian packages a task needs, when they are missing:
#   deps.sh demo      building the programs and playing the demo
#   deps.sh package   building the Debian package
#   deps.sh bench     building the benchmarks and counting system calls (bench/*.sh)
#   deps.sh [test]    building everything and running every test (the default)
# As root it runs apt-get itself; otherwise it prints the line to run.
set -euo pipefail
build=(build-essential cmake pkg-config libncurses-dev libtelnet-dev)
case "${1:-test}" in
  demo) packages=("${build[@]}") ;;
  package) packages=("${build[@]}" dpkg-dev) ;;
  bench) packages=("${build[@]}" libgtest-dev libbenchmark-dev strace) ;;
  test) packages=("${build[@]}" libgtest-dev googletest libbenchmark-dev clang libclang-rt-dev telnet tmux python3
                  socat systemd groff-base man-db strace) ;;
  *) echo "usage: deps.sh [demo|package|bench|test]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
else
  echo "Missing packages. Install them with:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
