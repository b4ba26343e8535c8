#!/usr/bin/env bash
# The main job on the bundled example, after installing what is missing. Fresh Debian 12, as root.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh build
make run
