#!/usr/bin/env bash
# Runs a Windows program under Wine for ctest and test discovery: wine-run.sh WINE64 PROGRAM ARGS.
#
# Every test program prints GoogleTest's "Running main() from ..." before anything else, in a
# test run and in a listing alike. Now and then, and more often when many processes start at
# once, Wine ends one before any of it runs: in the start-up of its DLLs (STATUS_DLL_INIT_FAILED,
# status 66), or in its first hundredth of a second, when the address kept for the shared user
# data is taken already ("err:virtual:virtual_alloc_first_teb wine: failed to map the shared
# user data: c0000018": an error line, so with Wine's errors off a silent status 1). Such an
# attempt, and any that ends quickly with status 0 or 1 without a word, is no result of the
# program's: it is started again, at most twice, with a line saying so. A program that printed
# its header has run, and its status stands whatever it is. Any other end the wrapper cannot
# explain is named on stderr: the status, the time taken and Wine's own error lines.
#
# The program's stdout and stderr pass through as they come. Wine's error channel is on for every
# attempt, its lines kept aside and shown only when they can explain something: a passing run
# prints exactly what the program printed. NELVARA_WINE_QUICK (seconds, default 10) is how long
# a silent attempt may take and still count as one Wine ended before it ran.
set -uo pipefail
wine64="$1"
shift
name="$(basename "$1")"
quick="${NELVARA_WINE_QUICK:-10}"
export WINEDEBUG="${WINEDEBUG:+$WINEDEBUG,}err+all"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# One attempt: stdout copied to $work/out on its way, Wine's debug lines ("0024:err:module:...",
# "err:virtual:..." before a thread has its number)
# to $work/wine and no further, its other lines ("wine: ...") to both, the program's own stderr on
# as it is. The status goes to $work/status.
attempt() {
  : >"$work/out"
  : >"$work/wine"
  : >"$work/own"
  {
    {
      "$wine64" "$@"
      echo "$?" >"$work/status"
    } 2>&1 >&3 3>&- |
      awk -v wine="$work/wine" -v own="$work/own" '
        /^([0-9a-f]+:)*(err|warn|fixme|trace):/ { print >wine; fflush(wine); next }
        /^wine: / { print >wine; fflush(wine) }
        !/^wine: / { print "" >own; fflush(own) }
        { print; fflush() }' >&2 3>&-
  } 3>&1 | tee "$work/out"
}

# Wine's lines of the attempt, indented, or a word that there were none.
wine_lines() {
  if [[ -s "$work/wine" ]]; then
    echo "wine-run: Wine said:"
    sed 's/^/wine-run:   /' "$work/wine"
  else
    echo "wine-run: Wine said nothing"
  fi
}

for try in 1 2 3; do
  start="$(date +%s%N)"
  attempt "$@"
  status="$(cat "$work/status" 2>/dev/null || echo 255)"
  elapsed_ms=$((($(date +%s%N) - start) / 1000000))
  elapsed="$((elapsed_ms / 1000)).$(printf '%03d' $((elapsed_ms % 1000))) s"
  if grep -q -m1 -e '^Running main() from ' -e '^\[==========\] Running ' "$work/out"; then
    # The program ran: its status is its own. GoogleTest gives 0 or 1 and nothing else.
    if ((status > 1)); then
      { echo "wine-run: $name ended with status $status after $elapsed"; wine_lines; } >&2
    fi
    exit "$status"
  fi
  silent=0
  [[ -s "$work/out" || -s "$work/own" ]] || silent=1
  why=""
  if ((status == 66)); then
    why="ended in the start-up of its DLLs (status 66) after $elapsed"
  elif ((silent && status <= 1 && elapsed_ms < quick * 1000)); then
    why="ended with status $status after $elapsed without printing a word"
  fi
  if [[ -n "$why" && $try -lt 3 ]]; then
    { echo "wine-run: $name $why; started again"; wine_lines; } >&2
    continue
  fi
  # A run that gave 0 and printed something is passed through as it is.
  if ((status == 0 && !silent)); then exit 0; fi
  {
    if [[ -n "$why" ]]; then
      echo "wine-run: $name $why, the third time running"
    else
      echo "wine-run: $name ended with status $status after $elapsed, before GoogleTest's first line"
    fi
    wine_lines
  } >&2
  # A program that never ran has passed nothing.
  if ((status == 0)); then exit 1; fi
  exit "$status"
done
