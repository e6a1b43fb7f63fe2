#!/usr/bin/env bash
# The quick search and the cache run as the user runs them, against `find` and
# `cp -r` in the same run (see quick_search_bench.cpp). Starts a virtual
# display when none is set. Usage: bench/quick_search_bench.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
program="${1:-$root/out}/bench/quick_search_bench"
if [[ ! -x "$program" ]]; then
  echo "missing $program; build it with: cmake --build ${1:-$root/out} --target quick_search_bench" >&2
  exit 1
fi
if [[ -n "${DISPLAY:-}" ]]; then
  exec "$program"
fi
exec xvfb-run -a -s "-screen 0 1600x1000x24" "$program"
