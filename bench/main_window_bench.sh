#!/usr/bin/env bash
# The main window against bare references, measured in the same run, on an
# own virtual display without and with a window manager (openbox):
#  - start-up: process start to the main window mapped, and resident memory
#    once idle, against `wish` mapping a 1280x800 window.
# The wallpaper redraw is bench/wallpaper_redraw_bench.sh.
# Usage: bench/main_window_bench.sh [BUILD_DIR]   (needs Corvane and
# bench/main_window_driver built)
set -euo pipefail
export LC_ALL=C

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/bench_numbers.sh"
build="$(cd "${1:-$root/out}" && pwd)"
program="$build/Corvane"
driver="$build/bench/main_window_driver"
for f in "$program" "$driver"; do
  [[ -x "$f" ]] || { echo "missing $f; build the targets Corvane and main_window_driver" >&2; exit 1; }
done

runs=7
idle_ms=1500
work="$(mktemp -d "${TMPDIR:-/tmp}/corvane-main-window-bench-XXXXXX")"
source "$root/bench/display_common.sh"
trap 'stop_bench_display; rm -rf "$work"' EXIT
start_bench_display

# A normal (not first) start: the pictures are in place, no config.ini yet
# is written once by the first run and read by the others.
mkdir -p "$work/run/assets"
find "$root/assets" -maxdepth 1 -type f -exec cp {} "$work/run/assets/" \;
printf 'wm title . BenchWish\nwm geometry . 1280x800\n' >"$work/bare.tcl"

for wm in none openbox; do
  use_window_manager "$wm"
  echo "== window manager: $wm"
  # ---- start-up ----
  our_t=() our_m=() wish_t=() wish_m=()
  for _ in $(seq "$runs"); do
    line="$(cd "$work" && "$driver" map BenchWish 1280 "$idle_ms" "$(command -v wish)" bare.tcl)"
    wish_t+=("$(field seconds <<<"$line")") wish_m+=("$(field rss_kib <<<"$line")")
    line="$(cd "$work/run" && "$driver" map Corvane 1280 "$idle_ms" "$program" 2>/dev/null | grep seconds=)" ||
      { echo "Corvane's window was not mapped (window manager: $wm); the driver tells why when run by hand" >&2; exit 1; }
    our_t+=("$(field seconds <<<"$line")") our_m+=("$(field rss_kib <<<"$line")")
  done
  t_us="$(median "${our_t[@]}")" t_wish="$(median "${wish_t[@]}")"
  m_us="$(median "${our_m[@]}")" m_wish="$(median "${wish_m[@]}")"

  # The pictures' pixels as decoded (RGBA, 8 bits a channel): the six button
  # pictures, the two tool-bar icons and the window icon.
  pixels_kib=0
  for f in open_book.png add_book.png search_icon.png beach_ball.png download.png clock.png \
           settings_icon.png refresh.png Corvane.ico; do
    wh="$(identify -format '%w %h\n' "$work/run/assets/$f" | sort -n | tail -1)"
    pixels_kib=$(( pixels_kib + $(awk '{ print int($1 * $2 * 4 / 1024) }' <<<"$wh") ))
  done
  budget_kib="$(awk -v w="$m_wish" -v p="$pixels_kib" 'BEGIN { printf "%d", 1.5 * w + p }')"

  # The tray's GTK probes OpenGL at start; under Xvfb that loads Mesa's
  # software renderer. Measured once more without that probe, for reference.
  line="$(cd "$work/run" && GDK_GL=disable "$driver" map Corvane 1280 "$idle_ms" "$program" 2>/dev/null | grep seconds=)"
  m_nogl="$(field rss_kib <<<"$line")"

  echo "start-up to window mapped: Corvane ${t_us}s, wish ${t_wish}s, ratio $(ratio "$t_us" "$t_wish") (goal <= 1.5)"
  echo "  of which the constructor's fixed 0.2 s pause; without it: ratio $(ratio "$(awk -v t="$t_us" 'BEGIN { print t - 0.2 }')" "$t_wish")"
  echo "resident memory once idle: Corvane ${m_us} KiB, wish ${m_wish} KiB, ratio $(ratio "$m_us" "$m_wish")"
  echo "  budget 1.5 x wish + pictures' pixels (${pixels_kib} KiB) = ${budget_kib} KiB; Corvane/budget $(ratio "$m_us" "$budget_kib")"
  echo "  with GDK_GL=disable: ${m_nogl} KiB, /budget $(ratio "$m_nogl" "$budget_kib")"

done
