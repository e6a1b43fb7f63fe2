# Shared by the wallpaper benchmarks: the driver, a work folder with the
# program's assets, the two pictures (a 3840x2160 JPEG and a 6000x4000 PNG)
# and an own virtual display, all gone when the script ends. Sourced, with
# the build folder as $1; sets $root, $driver, $work, $wall_jpg, $wall_png.
set -euo pipefail
export LC_ALL=C

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/bench_numbers.sh"
build="$(cd "${1:-$root/out}" && pwd)"
driver="$build/bench/main_window_driver"
[[ -x "$driver" ]] || { echo "missing $driver; build the target main_window_driver" >&2; exit 1; }
source "$root/bench/display_common.sh"

work="$(mktemp -d "${TMPDIR:-/tmp}/corvane-wallpaper-bench-XXXXXX")"
trap 'stop_bench_display; rm -rf "$work"' EXIT

mkdir -p "$work/run/assets"
find "$root/assets" -maxdepth 1 -type f -exec cp {} "$work/run/assets/" \;
echo "making the pictures..."
wall_jpg="$work/wall.jpg" wall_png="$work/wall.png"
convert -size 960x540 plasma:fractal -resize '3840x2160!' -quality 90 "$wall_jpg"
convert -size 1500x1000 plasma:fractal -resize '6000x4000!' -depth 8 "$wall_png"
start_bench_display
