#!/usr/bin/env bash
# Runs every fuzz target of a VLX_FUZZ build for SECONDS each, one process, on a copy of its seed
# corpus (the committed corpus is never changed). What a target finds is left in
# BUILD/fuzz-findings/<target>/; it becomes a regression input under fuzz/regressions/<target>/
# once the fault is fixed.
# Usage: fuzz/run.sh BUILD_DIR SECONDS
set -euo pipefail
build=${1:?usage: fuzz/run.sh BUILD_DIR SECONDS}
seconds=${2:?usage: fuzz/run.sh BUILD_DIR SECONDS}
here=$(cd "$(dirname "$0")" && pwd)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

status=0
for corpus in "$here"/corpus/*/; do
  target=$(basename "$corpus")
  work="$build/fuzz-corpus/$target"
  findings="$build/fuzz-findings/$target"
  rm -rf "$work"
  mkdir -p "$work" "$findings"
  cp "$corpus"* "$work"/
  echo "== $target: $seconds s on $(ls "$work" | wc -l) seeds; findings in $findings"
  if ! "$build/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$findings/" "$work"; then
    echo "== $target: found a failing input (see above and $findings)" >&2
    status=1
  fi
done
exit $status
