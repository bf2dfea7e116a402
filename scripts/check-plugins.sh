#!/usr/bin/env bash
# The README's plug-in commands as written there, on a display of its own when one is to be had
# (Xvfb), and a plug-in built against the installed package with CMake and with pkg-config.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work" example-plugin.so' EXIT
host=build/default/bin/nelvara-host

cc -std=c99 -shared -fPIC -I include examples/plugin/example_plugin.c -o example-plugin.so -lpthread
# Headless first: the plug-in's three opening events and its ticks are rows at SIGTERM.
"$host" --plugin ./example-plugin.so --dump-on-exit "$work/exit.json" & pid=$!
sleep 2.5; kill -TERM $pid; wait $pid
rows=$(grep -o '"selected"' "$work/exit.json" | wc -l)
[ "$rows" -ge 4 ] || { echo "check-plugins: only $rows rows from the example plug-in"; exit 1; }

"$host" --listen /tmp/events.sock --dump-on-exit "$work/listen.json" & pid=$!
for _ in $(seq 50); do [ -S /tmp/events.sock ] && break; sleep 0.1; done
build/default/bin/nelvara-host --send /tmp/events.sock < data/sample-events.jsonl
sleep 0.5; kill -TERM $pid; wait $pid
# The same count of the same document, made from the file itself.
want=$("$host" --events data/sample-events.jsonl --dump | grep -o '"selected"' | wc -l)
rows=$(grep -o '"selected"' "$work/listen.json" | wc -l)
[ "$rows" -eq "$want" ] || { echo "check-plugins: $rows rows over the socket, not $want"; exit 1; }

# The README's window commands as written there, on a virtual display: the example plug-in's
# events, then the sample events sent over the socket, are counted in the window's title.
command -v xvfb-run >/dev/null ||
  { echo "check-plugins: xvfb-run is needed (scripts/setup.sh)"; exit 1; }
cat > "$work/window.sh" <<'WINDOW'
set -euo pipefail

# The count in the title of the window named "Events — N events", once it is at least $1.
shown() {
  local title n
  title=$(xdotool search --onlyvisible --name '^Events' getwindowname 2>/dev/null | head -n 1)
  n=$(sed -n 's/^Events — \([0-9]*\) events.*/\1/p' <<<"$title")
  [ -n "$n" ] && [ "$n" -ge "$1" ]
}
until_shown() {
  for _ in $(seq 100); do shown "$1" && return 0; sleep 0.1; done
  echo "check-plugins: the window does not show $1 events: $(xdotool search --onlyvisible \
    --name '^Events' getwindowname 2>/dev/null)" >&2
  return 1
}
build/default/bin/nelvara-host --plugin ./example-plugin.so --window &
pid=$!
until_shown 4
kill -TERM $pid; wait $pid

build/default/bin/nelvara-host --listen /tmp/events.sock --window &
pid=$!
for _ in $(seq 50); do [ -S /tmp/events.sock ] && break; sleep 0.1; done
build/default/bin/nelvara-host --send /tmp/events.sock < data/sample-events.jsonl
until_shown "$1"
kill -TERM $pid; wait $pid
WINDOW
# Every line of the sample is an event.
GDK_BACKEND=x11 GTK_A11Y=none xvfb-run -a bash "$work/window.sh" "$(grep -c . data/sample-events.jsonl)"

cmake --install build/default --prefix "$work/prefix" >/dev/null
mkdir "$work/consumer"
cat > "$work/consumer/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(consumer C)
find_package(Nelvara REQUIRED)
find_package(Threads REQUIRED)
add_library(example MODULE example_plugin.c)
target_link_libraries(example PRIVATE Nelvara::plugin Threads::Threads)
CMAKE
cp examples/plugin/example_plugin.c "$work/consumer/"
cmake -S "$work/consumer" -B "$work/consumer/build" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/consumer/build" >/dev/null
PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig" \
  cc -std=c99 -shared -fPIC $(PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig" pkg-config --cflags nelvara-plugin) \
  examples/plugin/example_plugin.c -o "$work/pc-plugin.so" -lpthread
"$work/prefix/bin/nelvara-host" --plugin "$work/consumer/build/libexample.so" \
  --dump-on-exit "$work/installed.json" & pid=$!
sleep 1; kill -TERM $pid; wait $pid
echo "check-plugins: passed"
