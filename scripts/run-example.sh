#!/usr/bin/env bash
# The main job on the bundled example: vlxexport exports examples/example.vlx through every shipped
# filter. The document is copied to an output folder first, so that the exports land there and the
# repository's examples/ stays as it is.
set -euo pipefail
build=${1:-build/release}
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/$build/example-output"
exe="$root/$build/console/vlxexport"
mkdir -p "$out"
cp "$root/examples/example.vlx" "$out/"
cd "$out"
status=0
for filter in "$root"/xsl/export/*.vxf; do
  name=$(basename "$filter" .vxf)
  echo "== vlxexport --vxf=$name example.vlx"
  "$exe" --force --vxf="$name" example.vlx || status=$?
  echo
done
echo "Results in $out:"
ls -l "$out"
for csv in "$out"/*.csv; do
  [ -e "$csv" ] || continue
  echo
  echo "== $(basename "$csv") (first lines)"
  head -n 4 "$csv"
done
exit $status
