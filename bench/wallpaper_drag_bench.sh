#!/usr/bin/env bash
# A drag of the main window's edge through 20 sizes (1280x750 to 2400x1300 on
# a 2560x1440 screen) with a wallpaper, against the reference in the same
# run: every size redrawn at once on the UI thread. Reports the longest time
# one event held the UI thread (the window answers nothing meanwhile), the
# UI thread's total, and how many resamples the drag cost; for a 3840x2160
# JPEG and a 6000x4000 PNG, without and with a window manager.
# Usage: bench/wallpaper_drag_bench.sh [BUILD_DIR]   (needs Corvane's
# bench/main_window_driver built)
source "$(dirname "${BASH_SOURCE[0]}")/wallpaper_common.sh"
runs=5
for wm in none openbox; do
  use_window_manager "$wm"
  echo "== window manager: $wm"
  for image in "$wall_jpg" "$wall_png"; do
    hold=() busy=() resamples=() shown=() ref_hold=() ref_busy=() ref_resamples=()
    for _ in $(seq "$runs"); do
      line="$(cd "$work/run" && timeout 600 "$driver" drag "$image" 20 2>&1 | grep ours_hold=)" || {
        echo "the driver failed for $(basename "$image")" >&2
        exit 1
      }
      hold+=("$(field ours_hold <<<"$line")") busy+=("$(field ours_busy <<<"$line")")
      resamples+=("$(field ours_resamples <<<"$line")") shown+=("$(field shown_after <<<"$line")")
      ref_hold+=("$(field ref_hold <<<"$line")") ref_busy+=("$(field ref_busy <<<"$line")")
      ref_resamples+=("$(field ref_resamples <<<"$line")")
    done
    h="$(median "${hold[@]}")" b="$(median "${busy[@]}")" rh="$(median "${ref_hold[@]}")" rb="$(median "${ref_busy[@]}")"
    echo "$(basename "$image"), 20 sizes: longest UI hold ${h}s (reference ${rh}s, ratio $(ratio "$h" "$rh"));" \
      "UI busy ${b}s (reference ${rb}s, ratio $(ratio "$b" "$rb"));" \
      "resamples $(median "${resamples[@]}") (reference $(median "${ref_resamples[@]}"));" \
      "last size shown $(median "${shown[@]}")s after the drag ended; longest holds of the runs: ${hold[*]}"
  done
done
