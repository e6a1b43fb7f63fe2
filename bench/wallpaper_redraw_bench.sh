#!/usr/bin/env bash
# Wallpaper redraw of the main window against ImageMagick's `convert` doing
# the same resize (bicubic, exact size) in the same run: a 3840x2160 JPEG and
# a 6000x4000 PNG, drawn at 1280x750 and at 1920x1030, without and with a
# window manager. "first" is the first draw of a file (decoded then; a JPEG
# larger than the size drawn at a reduced scale by its decoder); "again"
# a forced redraw of the unchanged file, which the program serves
# from the picture it keeps. Every run ends by itself: the driver's waits
# have deadlines.
# Usage: bench/wallpaper_redraw_bench.sh [BUILD_DIR]   (needs Corvane's
# bench/main_window_driver built)
source "$(dirname "${BASH_SOURCE[0]}")/wallpaper_common.sh"
runs=7
for wm in none openbox; do
  use_window_manager "$wm"
  echo "== window manager: $wm"
  for image in "$wall_jpg" "$wall_png"; do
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
