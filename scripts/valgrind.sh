#!/usr/bin/env bash
# Runs the host program on the sample events with a few actions under valgrind's memcheck, with
# full leak checking; fails on any error or leak in our code. Libraries that keep one-time caches
# for the life of the process (fontconfig, pango, cairo, glib) are suppressed in valgrind.supp.
#   bash scripts/valgrind.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build="${NELVARA_VALGRIND_BUILD:-build/valgrind}"
cmake --preset default -B "$build" -DCMAKE_BUILD_TYPE=Debug -DNELVARA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "${NELVARA_JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}" --target nelvara-host nelvara

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
valgrind --quiet --leak-check=full --show-leak-kinds=definite,indirect,possible \
  --errors-for-leak-kinds=definite,indirect,possible --error-exitcode=1 \
  --suppressions=scripts/valgrind.supp --num-callers=30 \
  "$build/bin/nelvara-host" --events data/sample-events.jsonl --edition 13 \
    --do select:0 --do click:details --do double-click:1 --do filter:error --do scroll:2 \
    --do resize:300x120 --do filter:all --do click:clear --png "$out/panel.png" --dump >/dev/null
echo "valgrind: clean"
