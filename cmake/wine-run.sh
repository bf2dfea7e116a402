#!/usr/bin/env bash
# Runs a Windows program under Wine for ctest and test discovery: wine-run.sh WINE64 PROGRAM ARGS.
# When many processes start at once, Wine now and then ends one in the start-up of its DLLs,
# before any of the program runs (STATUS_DLL_INIT_FAILED, which reaches us as status 66), and
# the run prints nothing. That is no result of the program's: it is started again, at most twice,
# and said so. Any other status a test program never gives is named, so that it can be looked up.
wine64="$1"
shift
name="$(basename "$1")"
for attempt in 1 2 3; do
  "$wine64" "$@"
  status=$?
  if ((status == 66 && attempt < 3)); then
    echo "wine-run: $name ended in the start-up of its DLLs (status 66); started again" >&2
    continue
  fi
  if ((status > 1)); then
    echo "wine-run: $name ended with status $status" >&2
  fi
  exit "$status"
done
