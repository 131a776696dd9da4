#!/usr/bin/env bash
# The layer rule in a real build: a copy of the source tree is configured in
# a scratch directory, one include is planted into it at a time, and the
# library of the planted file must fail to build with the rule it breaks
# (or build its include check when the include is allowed).
set -euo pipefail
source_dir=$1
cmake=$2
scratch=$(mktemp -d /tmp/olr-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$source_dir" && tar cf - --exclude='./build*' --exclude=./.git .) | (cd "$scratch" && mkdir tree && cd tree && tar xf -)
tree=$scratch/tree
"$cmake" -S "$tree" -B "$scratch/build" -DOSTLIN_TESTS=OFF >/dev/null
"$cmake" --build "$scratch/build" --target ostlin_layer_includes >/dev/null 2>&1 ||
    fail "the unchanged tree breaks the layer rule"

# file | include | target to build | what the build must say ("" : it passes the check)
cases=(
    'door/planted.cpp|#include "../app/sample_host.h"|ostlin_door|src/door/planted.cpp:2: error: door may not include app (door includes only platform, session, term and door): #include "../app/sample_host.h"'
    'session/planted.h|#include "../term/colour_text.h"|ostlin_session|src/session/planted.h:2: error: session may not include term (session includes only platform and session)'
    'session/planted.cpp|#include "term/colour_text.h"|ostlin_session|src/session/planted.cpp:2: error: session may not include term (session includes only platform and session)'
    'platform/planted.cpp|#include <court/court_entry.h>|ostlin_platform|src/platform/planted.cpp:2: error: platform may not include court (platform includes only platform)'
    'door/planted.cpp|#include "../door/startup.h"|ostlin_door|src/door/planted.cpp:2: error: no include goes through ../ (name the header from its layer: "door/startup.h")'
    'door/planted.cpp|#include "door/../court/court_menu.h"|ostlin_door|src/door/planted.cpp:2: error: door may not include court (door includes only platform, session, term and door): #include "door/../court/court_menu.h"'
    'door/planted.cpp|#include <door/../door/startup.h>|ostlin_door|src/door/planted.cpp:2: error: no include goes through ../ (name the header from its layer: "door/startup.h")'
    'court/planted.cpp|#include "../../tests/support/temp_dir.h"|ostlin_court|src/court/planted.cpp:2: error: court may not include a folder outside src'
    'court/planted.cpp|#include "watch/console_server.h"|ostlin_court|src/court/planted.cpp:2: error: court may not include watch (court includes only platform, session, term, door and court)'
    'watch/planted.cpp|#include "session/session.h"|ostlin_watch|src/watch/planted.cpp:2: error: watch may not include session (watch includes only platform and watch)'
    'court/planted.cpp|#include "door/startup.h"|ostlin_layer_includes|'
    'app/planted.cpp|#include "watch/console_server.h"|ostlin_layer_includes|'
)
for entry in "${cases[@]}"; do
    IFS='|' read -r file include target expected <<<"$entry"
    planted=$tree/src/$file
    printf '// planted by the layer rule test\n%s\n' "$include" >"$planted"
    if output=$("$cmake" --build "$scratch/build" --target "$target" 2>&1); then
        [ -z "$expected" ] || fail "$file with $include built"
    else
        [ -n "$expected" ] || fail "$file with $include failed: $output"
        grep -qF -- "$expected" <<<"$output" || fail "$file with $include: no \"$expected\" in: $output"
    fi
    rm "$planted"
done
echo "ok"
