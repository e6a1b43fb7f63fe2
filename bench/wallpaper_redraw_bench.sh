#!/usr/bin/env bash
# Wallpaper redraw of the main window against ImageMagick's `convert` doing
# the same resize (bicubic, exact size) in the same run: a 3840x2160 JPEG and
# a 6000x4000 PNG, drawn at 1280x750 and at 1920x1030, without and with a
# window manager. "first" is the first draw of a file (decoded then); "again"
# a redraw of the unchanged file (a window resize), which the program serves
# from the picture it keeps. Every run ends by itself: the driver's waits
# have deadlines.
# Usage: bench/wallpaper_redraw_bench.sh [BUILD_DIR]   (needs Corvane's
# bench/main_window_driver built)
set -euo pipefail
export LC_ALL=C

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/bench_numbers.sh"
build="$(cd "${1:-$root/out}" && pwd)"
driver="$build/bench/main_window_driver"
[[ -x "$driver" ]] || { echo "missing $driver; build the target main_window_driver" >&2; exit 1; }
source "$root/bench/display_common.sh"

runs=7
work="$(mktemp -d "${TMPDIR:-/tmp}/corvane-wallpaper-bench-XXXXXX")"
trap 'stop_bench_display; rm -rf "$work"' EXIT

mkdir -p "$work/run/assets"
find "$root/assets" -maxdepth 1 -type f -exec cp {} "$work/run/assets/" \;
echo "making the pictures..."
convert -size 960x540 plasma:fractal -resize '3840x2160!' -quality 90 "$work/wall.jpg"
convert -size 1500x1000 plasma:fractal -resize '6000x4000!' -depth 8 "$work/wall.png"

start_bench_display
for wm in none openbox; do
  use_window_manager "$wm"
  echo "== window manager: $wm"
  for image in "$work/wall.jpg" "$work/wall.png"; do
    for size in 1280x750 1920x1030; do
      ours="$(cd "$work/run" && timeout 600 "$driver" redraw "$image" "$runs" "$size" 2>&1 | grep first=)" || {
        echo "the driver failed for $(basename "$image") at $size" >&2
        exit 1
      }
      [[ "$(field size <<<"$ours")" == "$size" ]] || { echo "canvas was not $size: $ours" >&2; exit 1; }
      theirs=()
      for _ in $(seq "$runs"); do
        theirs+=("$(time_command convert "$image" -filter Catrom -resize "$size!" null:)")
      done
      t_first="$(field first <<<"$ours")" t_again="$(field again <<<"$ours")" t_convert="$(median "${theirs[@]}")"
      echo "$(basename "$image") -> $size: convert ${t_convert}s;" \
        "first draw ${t_first}s (ratio $(ratio "$t_first" "$t_convert")," \
        "redraw ${t_again}s (ratio $(ratio "$t_again" "$t_convert"))"
    done
  done
done
