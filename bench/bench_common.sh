# Shared by the comparison scripts: finding the driver, timing, medians.
# Sourced, not run.

bench_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${1:-$bench_root/out}"
driver="$build_dir/bench/walk_copy_driver"
if [[ ! -x "$driver" ]]; then
  echo "missing $driver; build it with: cmake --build $build_dir --target walk_copy_driver" >&2
  exit 1
fi
export LC_ALL=C

# Seconds (wall clock) that the command given takes, its output discarded.
time_command() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null
  local end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }'
}

# Median of the numbers given.
median() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.6f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# The "seconds=" field of the driver's report.
driver_seconds() { sed -n 's/^seconds=\([0-9.]*\).*/\1/p'; }
