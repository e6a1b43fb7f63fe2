# Timing and the numbers of the comparison scripts: wall-clock seconds of a
# command, medians, ratios, and a field of a driver's report. Sourced.

# Seconds (wall clock) that the command given takes, its output discarded.
time_command() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1
  local end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }'
}

# Median of the numbers given.
median() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.6f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# The value of "NAME=" in a driver's report line (numbers, or a size WxH).
field() { sed -n "s/.*$1=\([0-9.x]*\).*/\1/p"; }
