#!/usr/bin/env bash
# The folder copy against `cp -r`, in the same run: 1,000 files of 1 MiB
# (1 GiB), then 50,000 files of 1 KiB. Usage: bench/copy_vs_cp.sh [BUILD_DIR]
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"

runs=5
work="$(mktemp -d "${TMPDIR:-/tmp}/corvane-copy-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT

ours=() theirs=() ours_process=()

run_cp() {
  sync
  theirs+=("$(time_command cp -r "$1" "$work/by_cp")")
  rm -rf "$work/by_cp"
}

run_ours() {
  sync
  local start=$EPOCHREALTIME
  ours+=("$("$driver" copy "$1" "$work/by_us" | driver_seconds)")
  local end=$EPOCHREALTIME
  ours_process+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }')")
  if ! diff -r -q "$1" "$work/by_us" >/dev/null; then
    echo "copy differs from its source" >&2
    exit 1
  fi
  rm -rf "$work/by_us"
}

# compare NAME FOLDERS FILES_PER_FOLDER BYTES GOAL
compare() {
  local name=$1 source="$work/$1"
  "$driver" make-tree "$source" "$2" "$3" "$4"
  ours=() theirs=() ours_process=()
  # Alternate which copy goes first, so neither always follows the other's writeback.
  for ((i = 0; i < runs; i++)); do
    if ((i % 2 == 0)); then
      run_cp "$source"
      run_ours "$source"
    else
      run_ours "$source"
      run_cp "$source"
    fi
  done
  rm -rf "$source"
  local cp_s copy_s process_s
  cp_s="$(median "${theirs[@]}")"
  copy_s="$(median "${ours[@]}")"
  process_s="$(median "${ours_process[@]}")"
  echo "$name: cp -r ${cp_s} s, copy_tree ${copy_s} s (whole process ${process_s} s), median of $runs"
  echo "$name: ratio copy/cp $(ratio "$copy_s" "$cp_s") (whole process: $(ratio "$process_s" "$cp_s"); goal <= $5)"
}

compare large 10 100 1048576 1.2
compare small 1000 50 1024 2
