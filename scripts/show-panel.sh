#!/usr/bin/env bash
# Sets everything up, builds the host program and the module, and opens the Events panel on the
# sample events: the rows are printed, and the panel is rendered to events-panel.png.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target nelvara-host
./build/default/bin/nelvara-host "$@"
