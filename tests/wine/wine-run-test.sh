#!/usr/bin/env bash
# cmake/wine-run.sh against a stand-in for wine64: a script that plays each way a run can end.
# The stand-in's first argument names the behaviour, as the program would be named; a counter
# file counts its starts, so that a behaviour can change from one attempt to the next.
set -uo pipefail
wrapper="$(cd "$(dirname "$0")/../.." && pwd)/cmake/wine-run.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

cat >"$work/wine64" <<'FAKE'
#!/usr/bin/env bash
count=$(($(cat "$STARTS" 2>/dev/null || echo 0) + 1))
echo "$count" >"$STARTS"
header() { echo "Running main() from gtest_main.cc"; echo "[==========] Running 1 test from 1 test suite."; }
case "$(basename "$1")" in
  pass.exe)
    header; echo "0024:err:ole:noise that a passing run must not show" >&2
    echo "the test's own stderr" >&2; echo "[  PASSED  ] 1 test."; exit 0 ;;
  list.exe)
    echo "Running main() from gtest_main.cc"; printf 'Suite.\n  Case\n'; exit 0 ;;
  fails.exe)
    header; echo "Failure: expected 1, got 2"; echo "[  FAILED  ] 1 test"; exit 1 ;;
  crashes.exe)
    header; echo "wine: Unhandled page fault on read access to 0000000000000000" >&2; exit 5 ;;
  silent-once.exe)
    if ((count == 1)); then echo "err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018" >&2; exit 1; fi
    header; echo "[  PASSED  ] 1 test."; exit 0 ;;
  silent-zero.exe) exit 0 ;;
  dll-init.exe)
    echo "0030:err:module:import_dll Library x.dll not found" >&2; exit 66 ;;
  slow-silent.exe) sleep 1.2; exit 1 ;;
  own-words.exe) echo "usage: own-words" >&2; exit 1 ;;
esac
FAKE
chmod +x "$work/wine64"

# run NAME ARGS: the wrapper on the stand-in, its stdout, stderr, status and starts kept aside.
run() {
  export STARTS="$work/starts"
  rm -f "$STARTS"
  NELVARA_WINE_QUICK=1 bash "$wrapper" "$work/wine64" "$work/$1" "${@:2}" \
    >"$work/stdout" 2>"$work/stderr"
  status=$?
  starts="$(cat "$STARTS")"
}
check() {
  if ! eval "$2"; then
    echo "FAIL: $1 ($2)" >&2
    echo "  status $status, $starts starts; stdout:" >&2; sed 's/^/    /' "$work/stdout" >&2
    echo "  stderr:" >&2; sed 's/^/    /' "$work/stderr" >&2
    failures=$((failures + 1))
  fi
}
has() { grep -q -e "$2" "$work/$1"; }

# A passing run is passed through as it is: its streams exactly, Wine's error lines held back.
run pass.exe --gtest_filter=Suite.Case
check "a passing run" '((status == 0 && starts == 1))'
check "a passing run's stdout" \
  '[[ "$(cat "$work/stdout")" == "$(printf "%s\n" "Running main() from gtest_main.cc" "[==========] Running 1 test from 1 test suite." "[  PASSED  ] 1 test.")" ]]'
check "a passing run's stderr" '[[ "$(cat "$work/stderr")" == "the test'"'"'s own stderr" ]]'

run list.exe --gtest_list_tests
check "a listing" '((status == 0 && starts == 1)) && [[ ! -s "$work/stderr" ]]'
check "a listing's stdout" '[[ "$(tail -n 2 "$work/stdout")" == "$(printf "Suite.\n  Case")" ]]'

# A program that printed its header has run: its failure is the test's, never retried.
run fails.exe
check "a failing test" '((status == 1 && starts == 1)) && [[ ! -s "$work/stderr" ]]'
check "a failing test's output" 'has stdout "expected 1, got 2"'

run crashes.exe
check "a crash after the header" '((status == 5 && starts == 1))'
check "a crash named" 'has stderr "crashes.exe ended with status 5 after [0-9.]* s" &&
  has stderr "Unhandled page fault"'

# Ended by Wine before the program ran: started again, saying so and with Wine's words.
run silent-once.exe
check "a silent end, then a run" '((status == 0 && starts == 2)) && has stdout "PASSED"'
check "the new start said" 'has stderr "silent-once.exe ended with status 1 after [0-9.]* s without printing a word; started again" &&
  has stderr "failed to map the shared user data"'

run silent-zero.exe
check "a silent status 0 is no pass" '((status == 1 && starts == 3))'
check "a silent status 0 named" 'has stderr "the third time running"'

run dll-init.exe
check "the start-up of the DLLs failing each time" '((status == 66 && starts == 3))'
check "each new start said" '(($(grep -c "started again" "$work/stderr") == 2)) &&
  has stderr "status 66" && has stderr "x.dll not found"'

# Not recognised: named, never retried.
run slow-silent.exe
check "a slow silent end" '((status == 1 && starts == 1))'
check "a slow silent end named" 'has stderr "slow-silent.exe ended with status 1 after 1\.[0-9]* s, before" &&
  has stderr "Wine said nothing"'

run own-words.exe
check "an end with words of its own" '((status == 1 && starts == 1)) && has stderr "usage: own-words"'
check "an end with words of its own named" 'has stderr "ended with status 1 after"'

((failures == 0)) && echo "wine-run.sh: every case holds"
exit $((failures > 0))
