#!/bin/sh
# Two doors started together on one node, again and again, through the built
# programs: one plays and buys the fairy, the other is refused; the drop
# file stays whole and the fairy matches the gold every round. The test
# suite runs 20 rounds; this runs as many as asked (200 by default).
#   bash bench/node_rounds.sh [BUILD_DIR [ROUNDS]]
set -eu
build=${1:-build-release}
rounds=${2:-200}
OSTLIN_NODE_ROUNDS=$rounds exec "$build/ostlin_tests" --gtest_filter=NodeClaim.TwoDoorsStartedTogetherOnOneNodeLeaveWholeFiles
