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
source "$bench_root/bench/bench_numbers.sh"

# The "seconds=" field of the driver's report.
driver_seconds() { sed -n 's/^seconds=\([0-9.]*\).*/\1/p'; }
