#!/usr/bin/env bash
# Registering 1,000 / 5,000 / 20,000 quick-search hits in one go (see
# register_hits_bench.cpp). Starts a virtual display when none is set.
# Usage: bench/register_hits_bench.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
program="${1:-$root/out}/bench/register_hits_bench"
if [[ ! -x "$program" ]]; then
  echo "missing $program; build it with: cmake --build ${1:-$root/out} --target register_hits_bench" >&2
  exit 1
fi
if [[ -n "${DISPLAY:-}" ]]; then
  exec "$program"
fi
exec xvfb-run -a -s "-screen 0 1600x1000x24" "$program"
