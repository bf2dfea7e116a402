#!/usr/bin/env bash
# Sets everything up, builds the host program and the module, and opens the Events panel on the
# sample events in the edition with the filter row, with one row selected: the rows are printed,
# and the panel is rendered to events-panel.png. Extra arguments go to the host program.
# With --window first, the panel opens in a desktop window instead, on the sample events with
# simulated plug-ins reporting 20 events a second.
set -euo pipefail
cd "$(dirname "$0")/.."
# The build uses CMAKE_BUILD_PARALLEL_LEVEL jobs when it is set, else one a core.
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
bash scripts/setup.sh
# The build says one line; its log is shown only when it fails.
log=$(mktemp "${TMPDIR:-/tmp}/nelvara-build.XXXXXX")
trap 'rm -f "$log"' EXIT
printf 'building nelvara-host... ' >&2
start=$SECONDS
if ! { cmake --preset default && cmake --build --preset default -j "$jobs" --target nelvara-host; } \
  >"$log" 2>&1; then
  echo "failed:" >&2
  cat "$log" >&2
  exit 1
fi
echo "done in $((SECONDS - start)) s" >&2
if [[ "${1:-}" == "--window" ]]; then
  shift
  trap - EXIT
  rm -f "$log"
  exec ./build/default/bin/nelvara-host --window --events data/sample-events.jsonl --edition 13 \
    --live 20 "$@"
fi
panel=(./build/default/bin/nelvara-host --events data/sample-events.jsonl --edition 13
       --do select:2 --do scroll:0)
"${panel[@]}" "$@"
"${panel[@]}" --png events-panel.png "$@"
echo "wrote events-panel.png"
