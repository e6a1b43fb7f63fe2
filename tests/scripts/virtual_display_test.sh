#!/usr/bin/env bash
# Two test runs started at the same moment each get a virtual display of
# their own (scripts/virtual-display.sh, as scripts/test uses it): each marks
# its display's root window, waits until the other has marked its own, and
# then still reads back its own mark. An Xvfb that cannot start is reported
# as such instead of the run going on without a display.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/corvane-display-test.XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

one_run() {  # NAME OTHER
  source "$here/scripts/virtual-display.sh"
  start_virtual_display 640x480x24
  # The server forgets root properties when its last client leaves; this
  # one stays (the tray host does that in a test run).
  xprop -root -spy CORVANE_TEST_RUN >/dev/null 2>&1 & watcher=$!
  trap 'kill $watcher; stop_virtual_display' EXIT
  xprop -root -f CORVANE_TEST_RUN 8s -set CORVANE_TEST_RUN "$1"
  echo "$DISPLAY" >"$work/$1.display"
  for _ in $(seq 300); do [ -e "$work/$2.display" ] && break; sleep 0.1; done
  [ -e "$work/$2.display" ] || { echo "$1: the other run never started" >&2; return 1; }
  xprop -root CORVANE_TEST_RUN | grep -q "= \"$1\"" || { echo "$1: the display's mark is not its own" >&2; return 1; }
  # Stay up until the other run has read its mark, so both displays exist at once.
  touch "$work/$1.checked"
  for _ in $(seq 300); do [ -e "$work/$2.checked" ] && break; sleep 0.1; done
}

one_run a b & a=$!
one_run b a & b=$!
wait $a || fail "run a"
wait $b || fail "run b"
[ "$(cat "$work/a.display")" != "$(cat "$work/b.display")" ] || fail "both runs used $(cat "$work/a.display")"
echo "two runs side by side: $(cat "$work/a.display") and $(cat "$work/b.display")"

# A screen Xvfb refuses (depth 99) stands for a display that does not come up.
rc=0
( source "$here/scripts/virtual-display.sh"; start_virtual_display 640x480x99 ) >"$work/out" 2>&1 || rc=$?
[ $rc -ne 0 ] || fail "a display that never came up was taken for one"
grep -q "did not come up" "$work/out" || fail "the failure is not reported: $(cat "$work/out")"
echo ok
