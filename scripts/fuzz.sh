#!/usr/bin/env bash
# Builds the panel fuzzer (the "fuzz" preset: clang, libFuzzer, address and undefined-behaviour
# sanitizers) and runs it for a bounded time, by default 60 seconds, from the seed corpus.
# Fails on any crash, sanitizer report, leak or broken list invariant; prints the executions run.
#   bash scripts/fuzz.sh [seconds] [extra libFuzzer options...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true

build="${NELVARA_FUZZ_BUILD:-build/fuzz}"
cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j "${NELVARA_JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}" --target panel_fuzzer

# New inputs go to a scratch corpus; the seeds in fuzz/corpus stay as they are.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/artifacts"
log="$work/fuzz.log"

status=0
LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:${LSAN_OPTIONS:-}" \
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}" \
UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}" \
  "$build/bin/panel_fuzzer" "$work/corpus" fuzz/corpus \
    -max_total_time="$seconds" -max_len=4096 -timeout=20 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$@" >"$log" 2>&1 || status=$?

executions="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
if [ "$status" -ne 0 ]; then
  tail -n 60 "$log"
  for crash in "$work"/artifacts/*; do
    [ -e "$crash" ] || continue
    mkdir -p build/fuzz-crashes
    cp "$crash" build/fuzz-crashes/
    echo "crashing input kept in build/fuzz-crashes/$(basename "$crash")"
  done
  echo "fuzz: FAILED after ${executions:-?} executions"
  exit 1
fi
echo "fuzz: ${executions:-0} executions in ${seconds} s, no crash, leak or broken invariant"
