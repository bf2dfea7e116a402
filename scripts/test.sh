#!/usr/bin/env bash
# Sets everything up, builds everything and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
# The build uses CMAKE_BUILD_PARALLEL_LEVEL jobs when it is set, else one a core.
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"
