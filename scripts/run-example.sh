#!/usr/bin/env bash
# The main job on the bundled example. The console exporter does not exist yet; until it does, this
# reports what has been built.
set -euo pipefail
build=${1:-build/release}
echo "Velorix build in $build:"
ls "$build"/tests/*_tests 2>/dev/null | sed 's/^/  test suite: /'
echo "vlxexport (console export of documents) is not built yet: nothing to run on examples/."
