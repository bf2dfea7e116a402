#!/usr/bin/env bash
# Builds the module, the host and the tests for 64-bit Windows (the "windows" preset: mingw-w64,
# linked statically) and runs them under Wine in a prefix of their own in a temporary folder:
# the whole test suite, the host program on the sample events with --dump, its PNG at 96 and at
# 144 DPI checked against the dump, a test plug-in's 40,001 reports in a headless run's exit
# dump, a check that nelvara.dll exports exactly its factory, and the window's cases (built for
# Linux, which drives them) run against nelvara-host.exe --window on a virtual X server of the
# run's own. Any failure fails the run.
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

# The PNG of the panel with its second row selected: size W*scale by H*scale; the first rows'
# icons and texts drawn; the selected row's highlight exactly over the row rectangle the dump
# gives, scaled.
check_png() {
  local png="$1" dump="$2" scale="$3"
  local size rect left top right bottom
  size="$(identify -format '%wx%h' "$png")"
  [[ "$size" == "$(awk -v s="$scale" 'BEGIN { printf "%dx%d", 640 * s, 240 * s }')" ]] ||
    { echo "$png: $size pixels at scale $scale" >&2; return 1; }
  local flat
  flat="$(tr -d ' \n' <"$dump")"
  rect="$(grep -o '"selected":true,"rect":\[[0-9,]*\]' <<<"$flat" | grep -o '[0-9][0-9,]*')"
  IFS=, read -r left top right bottom <<<"$rect"
  [[ -n "$bottom" ]] || { echo "$dump: no selected row with a rectangle" >&2; return 1; }
  # pixel X Y, in view units: the colour at that point, scaled
  pixel() { convert "$png" -format "%[hex:p{$(awk -v s="$scale" -v x="$1" -v y="$2" \
    'BEGIN { printf "%d,%d", x * s, y * s }')}]" info: | cut -c1-6; }
  local x=$((left + 28)) failed=0
  expect() {
    local got
    got="$(pixel "$2" "$3")"
    [[ "$got" == "$4" ]] || { echo "$png: $1 at ($2, $3) is $got, not $4" >&2; failed=1; }
  }
  expect "the selected row's top" "$x" "$top.5" B8D4F5
  expect "the selected row's bottom" "$x" "$((bottom - 1)).5" B8D4F5
  expect "the selected row's right end" "$((right - 1)).5" "$top.5" B8D4F5
  expect "the row above" "$x" "$((top - 1)).5" FAFAFA
  expect "the row below" "$x" "$bottom.5" FAFAFA
  local r=0 row
  for row in $(grep -o '"rect":\[[0-9,]*\]},{"cells"' <<<"${flat#*\"rows\":}" | grep -o '[0-9][0-9,]*' | head -2); do
    IFS=, read -r left top right bottom <<<"$row"
    crop() { awk -v s="$scale" -v l="$1" -v t="$2" -v r="$3" -v b="$4" \
      'BEGIN { printf "%dx%d+%d+%d", (r - l) * s, (b - t) * s, l * s, t * s }'; }
    # The icon is the only strong colour of the Type cell; the text is the only dark ink.
    local colour ink
    colour="$(convert "$png" -crop "$(crop "$left" "$top" $((left + 24)) "$bottom")" +repage \
      -fx 'abs(r-b)' -format '%[fx:maxima>0.4]' info:)"
    ink="$(convert "$png" -crop "$(crop $((left + 44)) "$top" "$right" "$bottom")" +repage \
      -colorspace Gray -format '%[fx:minima<0.3]' info:)"
    [[ "$colour" == 1 ]] || { echo "$png: row $r has no icon" >&2; failed=1; }
    [[ "$ink" == 1 ]] || { echo "$png: row $r has no text" >&2; failed=1; }
    r=$((r + 1))
  done
  ((r == 2)) || { echo "$dump: fewer than two rows with rectangles" >&2; failed=1; }
  return "$failed"
}

echo "== nelvara-host.exe --png on the sample events, with no display"
panel=(--events data/sample-events.jsonl --edition 13 --do select:1 --size 640x240)
LC_ALL=C "$wine64" build/windows/bin/nelvara-host.exe "${panel[@]}" --dump </dev/null \
  >"$prefix/selected.json"
LC_ALL=C "$wine64" build/windows/bin/nelvara-host.exe "${panel[@]}" --png "$prefix/panel.png" \
  </dev/null
check_png "$prefix/panel.png" "$prefix/selected.json" 1
echo "panel.png: $(identify -format '%wx%h' "$prefix/panel.png"), as the dump lays it out"

echo "== nelvara-host.exe --png - into a pipe whose reader goes after one byte"
# Wine hands the program the shell's own pipe, whose flush at the end fails with no reason.
set +e +o pipefail
LC_ALL=C "$wine64" build/windows/bin/nelvara-host.exe "${panel[@]}" --png - </dev/null \
  2>"$prefix/closed.err" | head -c 1 >/dev/null
status="${PIPESTATUS[0]}"
set -e -o pipefail
if [[ "$status" != 0 || -s "$prefix/closed.err" ]]; then
  echo "--png - | head -c 1 ended with status $status: $(cat "$prefix/closed.err")" >&2
  exit 1
fi
echo "ended quietly with status 0"

echo "== the same at 144 DPI: laid out as at 96, drawn at 1.5"
"$wine64" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f \
  </dev/null >/dev/null 2>&1
LC_ALL=C "$wine64" build/windows/bin/nelvara-host.exe "${panel[@]}" --dump </dev/null \
  >"$prefix/selected-144.json"
LC_ALL=C "$wine64" build/windows/bin/nelvara-host.exe "${panel[@]}" --png "$prefix/panel-144.png" \
  </dev/null
"$wine64" reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f </dev/null >/dev/null 2>&1
check_png "$prefix/panel-144.png" "$prefix/selected-144.json" 1.5
echo "panel-144.png: $(identify -format '%wx%h' "$prefix/panel-144.png")"

echo "== a plug-in built with mingw-w64 against the header alone, headless"
# 4 threads report 10,000 events each; a headless Windows run has no SIGTERM, so it ends as the
# standard input it follows ends: every report, the one made while stopping too, is a row.
mkfifo "$prefix/plugin-in"
NELVARA_TEST_PLUGIN_DONE="$prefix/plugin-done" NELVARA_TEST_PLUGIN_THREADS=4 \
  NELVARA_TEST_PLUGIN_EVENTS=10000 LC_ALL=C "$wine64" build/windows/bin/nelvara-host.exe \
  --plugin build/windows/bin/plugins/nelvara-test-plugin-a.dll --events - --follow \
  --dump-on-exit "$prefix/plugin.json" <"$prefix/plugin-in" >/dev/null & plugged=$!
exec {feed}>"$prefix/plugin-in"
for _ in $(seq 600); do
  [[ -s "$prefix/plugin-done" ]] && break
  sleep 0.1
done
exec {feed}>&-
wait "$plugged"
[[ "$(cat "$prefix/plugin-done")" == 0 ]] || { echo "the plug-in's reports were refused" >&2; exit 1; }
rows="$(grep -o '"cells"' "$prefix/plugin.json" | wc -l)"
held="$(tr -d ' \n' <"$prefix/plugin.json" | grep -o '"heldEvents":[0-9]*')"
if [[ "$rows" != 40001 || "$held" != '"heldEvents":0' ]]; then
  echo "the plug-in's 40,001 reports left $rows rows and $held" >&2
  exit 1
fi
echo "40,001 rows, none held"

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
