#!/usr/bin/env bash
# Start-up to the main window mapped, and resident memory once idle, against
# `wish` mapping a bare 1280x800 window, in the same run, with a window manager
# (openbox) running and without one. The goal compares Corvane with wish plus
# the 0.2 s pause that the start-up prescribes.
# Usage: bench/start_vs_wish.sh [BUILD_DIR]   (needs Corvane, corvane-tray.so
# and bench/start_driver built; starts its own Xvfb; openbox from Debian)
# BASELINE=/path/to/an/older/Corvane also times that program in the same runs.
set -euo pipefail
export LC_ALL=C.UTF-8

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/bench_numbers.sh"
source "$root/scripts/virtual-display.sh"
build="$(cd "${1:-$root/out}" && pwd)"
program="$build/Corvane"
driver="$build/bench/start_driver"
for f in "$program" "$driver" "$(command -v wish)" "$(command -v openbox)" "$(command -v Xvfb)"; do
  [[ -x "$f" ]] || { echo "missing $f" >&2; exit 1; }
done

runs="${RUNS:-9}"
idle_ms=5000
pause=0.2
work="$(mktemp -d "${TMPDIR:-/tmp}/corvane-start-bench-XXXXXX")"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  stop_virtual_display
  rm -rf "$work"
}
trap cleanup EXIT

start_virtual_display 1600x1000x24

# A normal (not first) start: the pictures and config.ini are in place.
mkdir -p "$work/run/assets"
find "$root/assets" -maxdepth 1 -type f -exec cp {} "$work/run/assets/" \;
printf 'wm title . BenchWish\nwm geometry . 1280x800\n' >"$work/bare.tcl"
(cd "$work/run" && "$driver" Corvane 1280 0 "$program" >/dev/null 2>&1) || true

measure() {  # prints "corvane_s wish_s [baseline_s]"
  local ours=() theirs=() before=() line
  for _ in $(seq "$runs"); do
    if [[ -n "${BASELINE:-}" ]]; then
      line="$(cd "$work/run" && "$driver" Corvane 1280 0 "$BASELINE" 2>/dev/null | grep seconds=)"
      before+=("$(field seconds <<<"$line")")
    fi
    line="$(cd "$work" && "$driver" BenchWish 1280 0 "$(command -v wish)" bare.tcl)"
    theirs+=("$(field seconds <<<"$line")")
    line="$(cd "$work/run" && "$driver" Corvane 1280 0 "$program" 2>/dev/null | grep seconds=)"
    ours+=("$(field seconds <<<"$line")")
  done
  echo "$(median "${ours[@]}") $(median "${theirs[@]}") ${BASELINE:+$(median "${before[@]}")}"
}

report() {  # label corvane_s wish_s [baseline_s]
  awk -v l="$1" -v c="$2" -v w="$3" -v b="${4:-}" -v p="$pause" 'BEGIN {
    printf "%s: Corvane %.3f s, wish %.3f s; Corvane / (wish + %.1f s) = %.2f (goal <= 1.25); Corvane / wish = %.2f\n",
           l, c, w, p, c / (w + p), c / w
    if (b != "") printf "  baseline %.3f s; baseline / (wish + %.1f s) = %.2f\n", b, p, b / (w + p) }'
}

read -r c w b <<<"$(measure)"
report "start to mapped window, no window manager (median of $runs)" "$c" "$w" "$b"

openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1
read -r c w b <<<"$(measure)"
report "start to mapped window, openbox running (median of $runs)" "$c" "$w" "$b"

echo "resident memory after ${idle_ms} ms idle, openbox running, no wallpaper, no tray host:"
(cd "$work" && "$driver" BenchWish 1280 "$idle_ms" "$(command -v wish)" bare.tcl | sed -n 's/.*rss_kib=\([0-9]*\).*/  wish:    \1 KiB/p')
(cd "$work/run" && "$driver" Corvane 1280 "$idle_ms" --breakdown "$program" 2>/dev/null |
  sed -e 's/^seconds=.* rss_kib=\([0-9]*\).*/  Corvane: \1 KiB (goal <= 30720 KiB); by mapping:/')

# Where a tray host runs, the tray's toolkit (GTK and the indicator library)
# is loaded to show the icon: the desktop case, reported beside the goal.
trayer --edge top --align right --widthtype pixel --width 200 --heighttype pixel --height 30 >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do  # trayer's window is named "panel"
  xdotool search --name '^panel$' >/dev/null 2>&1 && break
  sleep 0.1
done
echo "resident memory after ${idle_ms} ms idle, openbox running, no wallpaper, with a tray host (trayer):"
(cd "$work/run" && "$driver" Corvane 1280 "$idle_ms" --breakdown "$program" 2>/dev/null |
  sed -e 's/^seconds=.* rss_kib=\([0-9]*\).*/  Corvane: \1 KiB (the tray toolkit loaded for the icon); by mapping:/')
