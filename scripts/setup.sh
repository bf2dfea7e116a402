#!/usr/bin/env bash
# Installs the Debian packages the project needs, when any is missing. As root it installs them;
# otherwise it stops and names the exact command to run.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libboost-dev libboost-date-time-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcairo2-dev libpango1.0-dev nlohmann-json3-dev libcli11-dev libsimdjson-dev libmimalloc-dev
  fonts-dejavu-core fonts-wqy-microhei fonts-freefont-ttf locales
  clang libclang-rt-14-dev valgrind
  libgtk-4-dev xvfb xauth xdotool imagemagick
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest wine wine64
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "Missing packages. Run as root:" >&2
    echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# The time-text tests also run under a Japanese and a German locale when these exist.
if [[ $(id -u) -eq 0 ]] && ! locale -a 2>/dev/null | grep -qi '^ja_JP.utf8$'; then
  for l in "ja_JP.UTF-8 UTF-8" "de_DE.UTF-8 UTF-8"; do
    grep -qx "$l" /etc/locale.gen 2>/dev/null || echo "$l" >> /etc/locale.gen
  done
  locale-gen >/dev/null 2>&1 || true
fi
