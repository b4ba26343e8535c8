#!/usr/bin/env bash
# Runs every benchmark program of a build folder, then the outside-reference scripts (bench/*.py).
set -euo pipefail
build=${1:-build/release}
here=$(cd "$(dirname "$0")" && pwd)
for exe in "$build"/bench/bench_*; do
  [ -x "$exe" ] || continue
  echo "== $(basename "$exe")"
  "$exe" --benchmark_counters_tabular=true
done
for script in "$here"/*.py; do
  [ -e "$script" ] || continue
  echo "== $(basename "$script")"
  /usr/bin/python3 "$script" "$build"
done
