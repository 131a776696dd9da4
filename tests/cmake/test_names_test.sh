#!/usr/bin/env bash
# Every test's name, as ctest lists it, is shorter than 100 characters.
set -euo pipefail
ctest=$1
build=$2
names=$(cd "$build" && "$ctest" -N | sed -n 's/^ *Test *#[0-9]*: //p')
[ -n "$names" ] || { echo "ctest -N listed no test" >&2; exit 1; }
long=$(awk 'length($0) >= 100' <<<"$names")
[ -z "$long" ] || { echo "test names of 100 characters or more:" >&2; echo "$long" >&2; exit 1; }
