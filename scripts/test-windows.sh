#!/usr/bin/env bash
# Builds the module, the host and the tests for 64-bit Windows (the "windows" preset: mingw-w64,
# linked statically) and runs them under Wine in a prefix of their own in a temporary folder:
# the whole test suite, the host program on the sample events with --dump, a check that
# nelvara.dll exports exactly its factory, and the window's cases (built for Linux, which drives
# them) run against nelvara-host.exe --window on a virtual X server of the run's own. Any failure
# fails the run.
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
xvfb=""
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  if [[ -n "$xvfb" ]]; then kill "$xvfb" 2>/dev/null || true; fi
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

echo "== nelvara-host.exe --window under Wine, on a virtual X server"
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs" --target window_tests
# The headless runs leave a desktop without a display behind: the windowed ones start with a
# server of their own, its services brought up with no pipe of ours to hold open.
wineserver -k >/dev/null 2>&1 || true
displayfile="$prefix/display"
exec {displayfd}>"$displayfile"
Xvfb -displayfd "$displayfd" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
exec {displayfd}>&-
for _ in $(seq 100); do
  [[ -s "$displayfile" ]] && break
  sleep 0.1
done
[[ -s "$displayfile" ]] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$displayfile")"
wineserver -p </dev/null >/dev/null 2>&1
"$wine64" wineboot </dev/null >/dev/null 2>&1
NELVARA_WINE="$wine64" NELVARA_WINDOWS_HOST="$PWD/build/windows/bin/nelvara-host.exe" \
  build/default/bin/window_tests --gtest_filter='WindowTest.*'
