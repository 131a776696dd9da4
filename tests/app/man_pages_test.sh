#!/usr/bin/env bash
# The man pages render with groff's warnings all on, and none is given.
set -euo pipefail
for page in "$1"/*.1; do
    warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
    [ -z "$warnings" ] || { echo "$page: $warnings" >&2; exit 1; }
    [ -n "$(groff -man -Tutf8 "$page" | grep -c SYNOPSIS)" ] || { echo "$page: no SYNOPSIS" >&2; exit 1; }
done
