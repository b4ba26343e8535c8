#!/usr/bin/env bash
# Starts the desktop program on the bundled example, after installing what is missing and building.
# Fresh Debian 12, as root; needs a display (or QT_QPA_PLATFORM=offscreen for a look without one).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh build
make build
exec build/release/velorix/velorix "$PWD/examples/example.vlx" "$@"
