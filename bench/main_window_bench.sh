#!/usr/bin/env bash
# The main window against bare references, measured in the same run:
#  - start-up: process start to the main window mapped, and resident memory
#    once idle, against `wish` mapping a 1280x800 window;
#  - wallpaper redraw of a 3840x2160 JPEG and PNG at 1280x750 (bicubic)
#    against ImageMagick's `convert` doing the same resize.
# Usage: bench/main_window_bench.sh [BUILD_DIR]   (needs Corvane and
# bench/main_window_driver built; uses $DISPLAY or starts its own Xvfb)
set -euo pipefail
export LC_ALL=C

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/out}" && pwd)"
program="$build/Corvane"
driver="$build/bench/main_window_driver"
for f in "$program" "$driver"; do
  [[ -x "$f" ]] || { echo "missing $f; build the targets Corvane and main_window_driver" >&2; exit 1; }
done

runs=7
idle_ms=1500
work="$(mktemp -d "${TMPDIR:-/tmp}/corvane-main-window-bench-XXXXXX")"
xvfb_pid=""
cleanup() {
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

if [[ -z "${DISPLAY:-}" ]]; then
  for n in $(seq 120 199); do [[ -e /tmp/.X$n-lock ]] || break; done
  Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }
wall_seconds() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1
  awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.6f\n", b - a }'
}

# A normal (not first) start: the pictures are in place, no config.ini yet
# is written once by the first run and read by the others.
mkdir -p "$work/run/assets"
find "$root/assets" -maxdepth 1 -type f -exec cp {} "$work/run/assets/" \;
printf 'wm title . BenchWish\nwm geometry . 1280x800\n' >"$work/bare.tcl"

# ---- start-up ----
our_t=() our_m=() wish_t=() wish_m=()
for _ in $(seq "$runs"); do
  line="$(cd "$work" && "$driver" map BenchWish 1280 "$idle_ms" "$(command -v wish)" bare.tcl)"
  wish_t+=("$(field seconds <<<"$line")") wish_m+=("$(field rss_kib <<<"$line")")
  line="$(cd "$work/run" && "$driver" map Corvane 1280 "$idle_ms" "$program" 2>/dev/null | grep seconds=)"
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

# ---- wallpaper redraw ----
convert -size 3840x2160 plasma:fractal -blur 0x1 -quality 90 "$work/wall.jpg"
convert "$work/wall.jpg" "$work/wall.png"
for kind in jpg png; do
  image="$work/wall.$kind"
  ours="$(cd "$work/run" && "$driver" redraw "$image" 9 2>/dev/null | grep seconds=)"
  size="$(sed -n 's/.*size=\([0-9x]*\).*/\1/p' <<<"$ours")"
  [[ "$size" == 1280x750 ]] || { echo "canvas was $size, not 1280x750" >&2; exit 1; }
  theirs=()
  for _ in $(seq 9); do theirs+=("$(wall_seconds convert "$image" -filter Catrom -resize '1280x750!' null:)"); done
  t_ours="$(field seconds <<<"$ours")" t_theirs="$(median "${theirs[@]}")"
  echo "wallpaper redraw 3840x2160 $kind -> 1280x750: Corvane ${t_ours}s, convert ${t_theirs}s, ratio $(ratio "$t_ours" "$t_theirs") (goal <= 1.0)"
done
