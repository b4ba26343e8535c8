#!/usr/bin/env bash
# The main job on the bundled example. The console exporter (vlxexport) is not built yet: until it
# is, this prints the document schema the data layer files today, which is what export filters are
# written against.
set -euo pipefail
build=${1:-build/release}
echo "vlxexport (batch export of documents) is not built yet; nothing to export in examples/."
echo "Document schema of this build (tools/vlxschema):"
echo
"$build/tools/vlxschema"
