#!/usr/bin/env bash
# Builds the module, the host and the tests for 64-bit Windows (the "windows" preset: mingw-w64,
# linked statically) and runs them under Wine in a prefix of their own in a temporary folder:
# the whole test suite, the host program on the sample events with --dump, and a check that
# nelvara.dll exports exactly its factory. Any failure fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
bash scripts/setup.sh

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"

# Wine's 64-bit loader, called directly: the wine wrapper warns when 32-bit support is missing.
wine64=/usr/lib/wine/wine64
[[ -x "$wine64" ]] || wine64="$(command -v wine64 || command -v wine)"
prefix="$(mktemp -d)"
export WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$prefix"
}
trap cleanup EXIT
# A server for the whole run, and the prefix made before anything runs in it.
wineserver -p </dev/null >/dev/null 2>&1
"$wine64" wineboot -i </dev/null >/dev/null 2>&1

echo "== tests under Wine"
ctest --preset windows -j "$jobs" --timeout 600

echo "== nelvara-host.exe --dump on the sample events"
dump="$prefix/dump.json"
LC_ALL=C "$wine64" build/windows/bin/nelvara-host.exe --events data/sample-events.jsonl \
  --size 640x240 --dump </dev/null >"$dump"
grep -q '"rows"' "$dump"
echo "dump of $(wc -c <"$dump") bytes"

echo "== the DLL's exports"
table="$(x86_64-w64-mingw32-objdump -p build/windows/bin/nelvara.dll)"
names="$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$table" | grep -E '^\s+\[ *[0-9]+\]' || true)"
addresses="$(sed -n '/^Export Address Table --/,/^$/p' <<<"$table" | grep -cE '^\s+\[ *[0-9]+\]' || true)"
if [[ "$(grep -c . <<<"$names")" != 1 || "$addresses" != 1 || "$names" != *_ZN7Nelvara12CreateModule* ]]; then
  echo "nelvara.dll must export the module factory alone; it exports:" >&2
  echo "${names:-nothing}" >&2
  exit 1
fi
echo "nelvara.dll exports one name: ${names##* }"
