#!/usr/bin/env bash
# Proves the README's two commands on a fresh Debian 12 ("bookworm") root with nothing installed
# by hand: a minimal root from Debian's packages, the committed tree copied in, then, as an
# ordinary user, the first command must stop and print the apt-get line, that line is run as root,
# and the README's two commands are run as the user exactly as the README writes them.
# Needs root. Ends with "fresh machine: passed" and ctest's summary line, or says what failed.
# When CMAKE_BUILD_PARALLEL_LEVEL is set, the root's commands run on that many cores: their
# environment is cleared, so the scripts' one-job-a-core sees the cores they may use.
# shellcheck disable=SC2317 # the functions run from main and its traps
set -euo pipefail
# The whole script is one function, read before it runs, and the line that calls it also exits:
# the tree may change under a long run.
main() {
  cd "$(dirname "$0")/.."
  repo=$PWD

  fail() {
    echo "fresh machine: $*" >&2
    exit 1
  }

  [[ $(id -u) -eq 0 ]] || fail "cannot run: needs root (it builds a root, mounts into it and chroots)"
  for tool in unshare chroot git tar mount; do
    command -v "$tool" >/dev/null || fail "cannot run: no $tool on this machine"
  done
  unshare --mount true 2>/dev/null || fail "cannot run: unshare --mount is not permitted here"

  # The machine's own APT sources are the mirror, so no host name is written here.
  sources=""
  for f in /etc/apt/sources.list.d/*.sources; do
    if [[ -f $f ]] && grep -qE '^Suites:.*\bbookworm\b' "$f"; then
      sources=$f
      break
    fi
  done
  [[ -n $sources ]] || fail "cannot run: no deb822 .sources file for bookworm in /etc/apt/sources.list.d"

  if ! command -v mmdebstrap >/dev/null; then
    echo "== installing mmdebstrap"
    if ! { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq mmdebstrap; } \
      >/dev/null 2>&1; then
      fail "cannot run: mmdebstrap is missing and could not be installed (no network to Debian's packages?)"
    fi
  fi

  # The root needs about 6 GB: the packages, the build and the tests' files. It is made on disk,
  # in FRESH_MACHINE_DIR when that is set.
  work_parent=${FRESH_MACHINE_DIR:-/var/tmp}
  [[ -d $work_parent ]] || fail "cannot run: no folder $work_parent for the root"
  avail_kb=$(df -Pk "$work_parent" | awk 'NR == 2 { print $4 }')
  ((${avail_kb:-0} > 8 * 1024 * 1024)) || fail "cannot run: less than 8 GB free in $work_parent"
  work=$(mktemp -d "$work_parent/fresh-machine.XXXXXX")
  root=$work/root
  log=$work/log
  user=user
  home=/home/$user
  tree=$home/nelvara
  # The first N of the cores this script may run on, as taskset writes a list.
  first_cores() {
    local n=$1 part list=() i
    IFS=, read -ra parts <<<"$(taskset -pc $$ | sed 's/.*: //')"
    for part in "${parts[@]}"; do
      for ((i = ${part%-*}; i <= ${part#*-}; i++)); do list+=("$i"); done
    done
    ((n < ${#list[@]})) || return 0
    local IFS=,
    echo "${list[*]:0:n}"
  }
  builder=""
  cores=()
  if [[ ${CMAKE_BUILD_PARALLEL_LEVEL:-} =~ ^[1-9][0-9]*$ ]] && command -v taskset >/dev/null; then
    chosen=$(first_cores "$CMAKE_BUILD_PARALLEL_LEVEL")
    [[ -z $chosen ]] || cores=(taskset -c "$chosen")
  fi

  # Every process still running inside the root, by its id.
  root_pids() {
    local p link
    for p in /proc/[0-9]*; do
      link=$(readlink "$p/root" 2>/dev/null) || continue
      [[ $link == "$root" || $link == "$root"/* ]] && echo "${p#/proc/}"
    done
    return 0
  }

  mounts_under_root() { awk -v r="$root" '$5 == r || index($5, r "/") == 1 { print $5 }' /proc/self/mountinfo; }

  cleanup() {
    local status=$? pids
    trap - EXIT INT TERM
    # mmdebstrap, when stopped halfway, undoes its own mounts before it ends.
    if [[ -n ${builder:-} ]]; then
      kill -TERM "$builder" 2>/dev/null || true
      wait "$builder" 2>/dev/null || true
    fi
    pids=$(root_pids)
    if [[ -n $pids ]]; then
      # shellcheck disable=SC2086
      kill -TERM $pids 2>/dev/null || true
      sleep 1
      pids=$(root_pids)
      # shellcheck disable=SC2086
      [[ -z $pids ]] || kill -KILL $pids 2>/dev/null || true
    fi
    # The mounts live in private namespaces that end with their processes; this is only a guard.
    if [[ -n $(mounts_under_root) ]]; then
      mounts_under_root | sort -r | while read -r m; do umount -l "$m" 2>/dev/null || true; done
    fi
    if [[ -n $(mounts_under_root) ]]; then
      echo "fresh machine: left $work in place, something is still mounted under it" >&2
      exit 1
    fi
    rm -rf --one-file-system "$work"
    exit "$status"
  }
  trap cleanup EXIT
  trap 'echo "fresh machine: stopped by SIGINT" >&2; exit 130' INT
  trap 'echo "fresh machine: stopped by SIGTERM" >&2; exit 143' TERM

  # Prints why a step failed: the command, its exit status and the first error lines of its output
  # (from the first line that reads as an error, build progress and passed tests aside).
  report_failure() {
    local what=$1 status=$2 file=$3 first line
    echo "fresh machine: failed: $what" >&2
    echo "fresh machine: exit status $status" >&2
    first=$(grep -n -m 1 -E \
      '(^|[^A-Za-z])(error|Error|ERROR)([^A-Za-z]|$)|FAILED|\*\*\*(Failed|Exception|Timeout)|: Failure$|^E: |fatal|[Cc]annot |[Cc]ould not|not found' \
      <(sed -E '/^\[[0-9]+\/[0-9]+\] |Passed +[0-9.]+ sec/s/.*//' "$file") | cut -d: -f1) || true
    if [[ -n $first ]]; then
      sed -n "${first},$((first + 11))p" "$file"
    else
      tail -n 20 "$file"
    fi | while IFS= read -r line; do echo "  | $line"; done >&2
  }

  # Runs a command in the root, in a mount namespace of its own with /dev, /proc and /sys bound,
  # a fresh /tmp, and an environment of HOME, PATH and LANG only.
  in_root() {
    local userspec=$1 homedir=$2 dir=$3 command=$4
    # shellcheck disable=SC2016 # the inner script expands its own arguments
    "${cores[@]}" unshare --mount -- /bin/bash -euc '
      root=$1 userspec=$2 homedir=$3 dir=$4 command=$5
      for d in dev proc sys; do mount --rbind "/$d" "$root/$d"; done
      mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
      exec chroot --userspec="$userspec" "$root" /usr/bin/env -i HOME="$homedir" \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
        /bin/bash -c "cd \"\$1\" && eval \"\$2\"" bash "$dir" "$command"
    ' bash "$root" "$userspec" "$homedir" "$dir" "$command" </dev/null &
    # Waiting on it lets a signal reach the traps at once, not when the step ends.
    wait $!
  }

  as_user() { in_root "$user:$user" "$home" "$tree" "$1"; }
  as_root() { in_root "0:0" /root "$tree" "$1"; }

  seconds() { echo "$((SECONDS - $1)) s"; }

  # The README's two commands, as the committed README writes them: the indented lines of its
  # "The two commands".
  mapfile -t commands < <(git -C "$repo" show HEAD:README.md |
    awk '/^## /{ section = ($0 == "## The two commands") } section && /^    [^ ]/ { sub(/^    /, ""); print }')
  ((${#commands[@]} == 2)) || fail "cannot run: README.md's \"The two commands\" does not hold two indented commands"

  begin=$SECONDS
  echo "== fresh machine: Debian 12 root from $sources (in $work)"
  start=$SECONDS
  status=0
  mmdebstrap --variant=apt bookworm "$root" "$sources" >"$log" 2>&1 &
  builder=$!
  wait "$builder" || status=$?
  builder=""
  if ((status != 0)); then
    local unreachable
    unreachable=$(grep -m 1 -oiE "(temporary failure resolving|could not resolve|could not connect|unable to connect|network is unreachable)[^:]*" "$log") || true
    [[ -z $unreachable ]] || fail "cannot run: no network to Debian's packages ($unreachable)"
    report_failure "mmdebstrap --variant=apt bookworm $root $sources" "$status" "$log"
    exit 1
  fi
  echo "root made in $(seconds "$start")"

  # An ordinary user, and the committed tree in its home: untracked files cannot help.
  echo "$user:x:1000:1000::$home:/bin/bash" >>"$root/etc/passwd"
  echo "$user:x:1000:" >>"$root/etc/group"
  echo "$user:!:19000:0:99999:7:::" >>"$root/etc/shadow"
  mkdir -p "$root$tree"
  git -C "$repo" archive HEAD | tar -x -C "$root$tree"
  chown -R 1000:1000 "$root$home"
  cp -L /etc/resolv.conf "$root/etc/resolv.conf"

  first=${commands[0]}
  echo "== fresh machine: as $user, before any package: $first"
  start=$SECONDS
  status=0
  as_user "$first" >"$log" 2>&1 || status=$?
  if ((status == 0)); then
    report_failure "$first passed as $user with no packages installed (it should stop and name them)" 0 "$log"
    exit 1
  fi
  install=$(grep -m 1 -E '^[[:space:]]*apt-get .*install' "$log" | sed -E 's/^[[:space:]]+//') || true
  if [[ -z $install ]]; then
    report_failure "$first as $user did not print the apt-get install line" "$status" "$log"
    exit 1
  fi
  echo "stopped with exit status $status, printing: $install"

  echo "== fresh machine: as root, the printed line"
  start=$SECONDS
  status=0
  as_root "$install" >"$log" 2>&1 || status=$?
  if ((status != 0)); then
    report_failure "$install (as root)" "$status" "$log"
    exit 1
  fi
  echo "packages installed in $(seconds "$start")"

  for i in "${!commands[@]}"; do
    command=${commands[i]}
    echo "== fresh machine: as $user: $command"
    start=$SECONDS
    status=0
    as_user "$command" >"$work/command-$i.log" 2>&1 || status=$?
    if ((status != 0)); then
      report_failure "$command (as $user)" "$status" "$work/command-$i.log"
      exit 1
    fi
    echo "passed in $(seconds "$start")"
  done

  # The first command shows its build in one line, then the table.
  if ! grep -qE '^ +Type +Time +Event$' "$work/command-0.log"; then
    report_failure "$first printed no table" 0 "$work/command-0.log"
    exit 1
  fi
  if grep -qE '^\[[0-9]+/[0-9]+\] ' "$work/command-0.log"; then
    report_failure "$first printed its build log though the build passed" 0 "$work/command-0.log"
    exit 1
  fi

  png=$root$tree/events-panel.png
  if [[ ! -s $png ]] || [[ $(head -c 8 "$png" | od -An -tx1 | tr -d ' \n') != 89504e470d0a1a0a ]]; then
    fail "failed: no PNG at events-panel.png after \"${commands[*]}\""
  fi
  summary=$(cat "$work"/command-*.log | grep -E '^[0-9]+% tests passed, 0 tests failed out of [0-9]+' |
    tail -n 1) || true
  [[ -n $summary ]] || fail "failed: neither of \"${commands[*]}\" printed ctest's summary line"

  echo "fresh machine: all steps took $((SECONDS - begin)) s"
  echo "fresh machine: passed"
  echo "$summary"
}
main "$@"; exit
