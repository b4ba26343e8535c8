#!/usr/bin/env bash
# Runs every benchmark program of a build folder, then the outside-reference scripts (bench/*.py).
# Each program also leaves its results as JSON beside itself (bench_<name>.json) for the scripts.
set -euo pipefail
build=${1:-build/release}
here=$(cd "$(dirname "$0")" && pwd)
# The benchmarks of the windows draw offscreen unless a display is asked for.
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
for exe in "$build"/bench/bench_*; do
  [ -x "$exe" ] || continue
  echo "== $(basename "$exe")"
  # In the program's own folder: some leave files there for the scripts.
  (cd "$(dirname "$exe")" && "./$(basename "$exe")" --benchmark_counters_tabular=true \
    --benchmark_out="$(basename "$exe").json" --benchmark_out_format=json)
done
for script in "$here"/*.py; do
  [ -e "$script" ] || continue
  echo "== $(basename "$script")"
  /usr/bin/python3 "$script" "$build"
done
