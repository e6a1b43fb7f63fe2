#!/usr/bin/env bash
# The folder search's whole walk (each path written as a console line and left
# for the label) against `find TREE -name reader.exe`, on 100,000 files in 5,000
# folders, in the same run. Usage: bench/search_vs_find.sh [BUILD_DIR]
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"

runs=7
work="$(mktemp -d "${TMPDIR:-/tmp}/corvane-search-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
"$driver" make-tree "$tree" 5000 20 0
echo "tree: $(find "$tree" -type f | wc -l) files in $(find "$tree" -mindepth 1 -type d | wc -l) folders"

# Warm the caches for both, then alternate.
find "$tree" -name reader.exe >/dev/null
"$driver" search "$tree" reader >/dev/null
echo "driver: $("$driver" search "$tree" reader)"

ours=() ours_process=() theirs=()
for ((i = 0; i < runs; i++)); do
  theirs+=("$(time_command find "$tree" -name reader.exe)")
  start=$EPOCHREALTIME
  ours+=("$("$driver" search "$tree" reader | driver_seconds)")
  end=$EPOCHREALTIME
  ours_process+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }')")
done

find_s="$(median "${theirs[@]}")"
walk_s="$(median "${ours[@]}")"
process_s="$(median "${ours_process[@]}")"
echo "find:                       ${find_s} s (median of $runs)"
echo "search walk:                ${walk_s} s (in the process)"
echo "search walk, whole process: ${process_s} s (with start-up of the driver)"
echo "ratio search/find:          $(ratio "$walk_s" "$find_s") (whole process: $(ratio "$process_s" "$find_s"); goal <= 3)"
