#!/usr/bin/env bash
# Builds the fuzzers (the "fuzz" preset: clang, libFuzzer, address and undefined-behaviour
# sanitizers) and runs each for a bounded time, by default 60 seconds, from its seed corpus:
# the panel fuzzer (fuzz/corpus) and the reader fuzzer (fuzz/reader-corpus, with the JSON-aware
# fuzz/reader.dict). Fails on any crash, sanitizer report, leak, broken list invariant or broken
# round trip of an event line; prints the executions run.
#   bash scripts/fuzz.sh [seconds] [extra libFuzzer options...]
#   NELVARA_FUZZERS=reader_fuzzer bash scripts/fuzz.sh 600    # one of them only
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
fuzzers=(${NELVARA_FUZZERS:-panel_fuzzer reader_fuzzer})

build="${NELVARA_FUZZ_BUILD:-build/fuzz}"
cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j "${NELVARA_JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}" \
  --target "${fuzzers[@]}"

# New inputs go to a scratch corpus; the seeds stay as they are.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

failed=0
for fuzzer in "${fuzzers[@]}"; do
  case "$fuzzer" in
    panel_fuzzer) seeds=fuzz/corpus; extra=(-max_len=4096) ;;
    reader_fuzzer) seeds=fuzz/reader-corpus; extra=(-max_len=8192 -dict=fuzz/reader.dict) ;;
    *) echo "fuzz: unknown fuzzer $fuzzer" >&2; exit 2 ;;
  esac
  mkdir -p "$work/$fuzzer/corpus" "$work/$fuzzer/artifacts"
  log="$work/$fuzzer/fuzz.log"
  status=0
  TMPDIR="$work" \
  LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:${LSAN_OPTIONS:-}" \
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}" \
  UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}" \
    "$build/bin/$fuzzer" "$work/$fuzzer/corpus" "$seeds" "${extra[@]}" \
      -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
      -print_final_stats=1 -artifact_prefix="$work/$fuzzer/artifacts/" "$@" >"$log" 2>&1 ||
    status=$?

  executions="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$log"
    for crash in "$work/$fuzzer"/artifacts/*; do
      [ -e "$crash" ] || continue
      mkdir -p build/fuzz-crashes
      cp "$crash" "build/fuzz-crashes/$fuzzer-$(basename "$crash")"
      echo "crashing input kept in build/fuzz-crashes/$fuzzer-$(basename "$crash")"
    done
    echo "fuzz: $fuzzer FAILED after ${executions:-?} executions"
    failed=1
    continue
  fi
  echo "fuzz: $fuzzer: ${executions:-0} executions in ${seconds} s, no crash, leak or broken check"
done
exit "$failed"
