#!/usr/bin/env bash
# The folder search seen from a terminal: every file's path a console line on
# a pty (through `script`), against `find TREE -name reader.exe` on the same
# pty, on 100,000 files in 5,000 folders, in the same run. Also the search
# with the console flushed after every line, as it was before.
# Usage: bench/console_search_vs_find.sh [BUILD_DIR]
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"
search="$build_dir/bench/console_search_driver"
[[ -x "$search" ]] || { echo "missing $search; build the target console_search_driver" >&2; exit 1; }
command -v script >/dev/null || { echo "missing script (bsdutils)" >&2; exit 1; }

runs="${RUNS:-7}"
work="$(mktemp -d "${TMPDIR:-/tmp}/corvane-console-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
"$driver" make-tree "$tree" 5000 20 0
echo "tree: $(find "$tree" -type f | wc -l) files in $(find "$tree" -mindepth 1 -type d | wc -l) folders"

# On a terminal: `script` gives the command a pty and copies what it shows.
on_pty() { script -qefc "$1" /dev/null >/dev/null; }

on_pty "find '$tree' -name reader.exe"  # warm the caches
on_pty "'$search' '$tree' reader 2>/dev/null"

find_t=() ours_t=() old_t=()
for ((i = 0; i < runs; i++)); do
  find_t+=("$(time_command on_pty "find '$tree' -name reader.exe")")
  ours_t+=("$(time_command on_pty "'$search' '$tree' reader 2>/dev/null")")
  old_t+=("$(time_command on_pty "'$search' '$tree' reader --line-by-line 2>/dev/null")")
done
writes="$(strace -f -c -e trace=write "$search" "$tree" reader 2>&1 >/dev/null | awk '$NF == "write" { print $4 }')"
writes_old="$(strace -f -c -e trace=write "$search" "$tree" reader --line-by-line 2>&1 >/dev/null | awk '$NF == "write" { print $4 }')"

f="$(median "${find_t[@]}")" o="$(median "${ours_t[@]}")" l="$(median "${old_t[@]}")"
echo "find on a pty:                    ${f} s (median of $runs)"
echo "search on a pty, buffered:        ${o} s; ratio $(ratio "$o" "$f") (goal <= 2)"
echo "search on a pty, flushed per line: ${l} s; ratio $(ratio "$l" "$f")"
echo "write calls: buffered ${writes:-?}, flushed per line ${writes_old:-?}"
