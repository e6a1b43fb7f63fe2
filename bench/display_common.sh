# Shared by the window benchmarks: an own virtual display large enough for a
# 1920x1080 window with its frame, and a window manager started and ended on
# it, so that every run is measured both without and with one. Sourced.

source "$(dirname "${BASH_SOURCE[0]}")/../scripts/virtual-display.sh"
bench_wm_pid=""

# Starts Xvfb on a display number of its own and exports DISPLAY.
start_bench_display() {
  start_virtual_display 2560x1440x24
}

# "none" or "openbox": ends any window manager of ours, then starts the one named.
use_window_manager() {
  if [[ -n "$bench_wm_pid" ]]; then
    kill "$bench_wm_pid" 2>/dev/null || true
    wait "$bench_wm_pid" 2>/dev/null || true
    bench_wm_pid=""
  fi
  [[ "$1" == none ]] && return 0
  command -v openbox >/dev/null || { echo "openbox is missing (scripts/setup installs it)" >&2; return 1; }
  openbox --sm-disable >/dev/null 2>&1 &
  bench_wm_pid=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    sleep 0.1
  done
  echo "openbox did not start on $DISPLAY" >&2
  return 1
}

stop_bench_display() {
  use_window_manager none
  stop_virtual_display
}
