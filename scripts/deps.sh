#!/usr/bin/env bash
# Installs the Debian packages a task needs, when they are missing:
#   deps.sh demo          building the programs and playing the demo
#   deps.sh package       building the Debian package
#   deps.sh cross ARCH    cross-building it for ARCH (arm64, armhf)
#   deps.sh qemu [ARCH]   running the programs under qemu-user (with ARCH,
#                         the whole test suite built for ARCH)
#   deps.sh bench         building the benchmarks and counting system calls (bench/*.sh)
#   deps.sh [test]        building everything and running every test (the default)
# As root it runs apt-get itself, waiting for another apt that holds the
# package lists' lock or the dpkg lock; otherwise it prints the line to run.
set -euo pipefail
build=(build-essential cmake pkg-config libncurses-dev libtelnet-dev)
package=("${build[@]}" dpkg-dev npm)
foreign=""
case "${1:-test}" in
  demo) packages=("${build[@]}") ;;
  package) packages=("${package[@]}" lintian) ;;
  cross)
    foreign=${2:?usage: deps.sh cross ARCH}
    packages=("${package[@]}" "crossbuild-essential-$foreign" "libncurses-dev:$foreign" "libtelnet-dev:$foreign"
              "libstdc++6:$foreign") ;;
  qemu)
    packages=(qemu-user)
    [ -z "${2:-}" ] || { foreign=$2; packages+=("libgtest-dev:$foreign"); } ;;
  bench) packages=("${build[@]}" npm libgtest-dev libbenchmark-dev strace chromium chromium-driver python3-selenium
                   websockify) ;;
  test) packages=("${package[@]}" lintian git libgtest-dev googletest libbenchmark-dev clang libclang-rt-dev telnet
                  tmux putty-tools python3 socat systemd groff-base man-db strace
                  chromium chromium-driver python3-selenium websockify openssl) ;;
  *) echo "usage: deps.sh [demo|package|cross ARCH|qemu [ARCH]|bench|test]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  # A Node.js from elsewhere (NodeSource's nodejs) brings its own npm.
  [ "$p" = npm ] && command -v npm >/dev/null && continue
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
added=""
[ -z "$foreign" ] || dpkg --print-foreign-architectures | grep -qx "$foreign" || added="dpkg --add-architecture $foreign && "
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}. Install them with:" >&2
  echo "  sudo sh -c '${added}apt-get update && apt-get install ${missing[*]}'" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
lock_seconds=600
wait_lock=(-o DPkg::Lock::Timeout=$lock_seconds)
# apt-get update takes the lists' lock at once or fails (DPkg::Lock::Timeout
# waits for dpkg's lock alone), so while another apt holds it, try again
# every two seconds, for as long as the dpkg lock is waited for.
update_lists() {
  local lock=/var/lib/apt/lists/lock waited=0 errors
  while ! errors=$(apt-get "${wait_lock[@]}" update -qq 2>&1 >/dev/null); do
    if [[ $errors != *"$lock"* ]] || [ "$waited" -ge "$lock_seconds" ]; then
      echo "$errors" >&2
      return 1
    fi
    [ "$waited" -gt 0 ] || echo "deps.sh: waiting for another apt, which holds $lock" >&2
    sleep 2
    waited=$((waited + 2))
  done
  [ -z "$errors" ] || echo "$errors" >&2
}
[ -z "$added" ] || dpkg --add-architecture "$foreign"
update_lists
if ! apt-get "${wait_lock[@]}" install -y -qq "${missing[@]}"; then
  echo "deps.sh: could not install: ${missing[*]}" >&2
  exit 1
fi
