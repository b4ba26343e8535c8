#!/usr/bin/env bash
# The test command: installs what is missing (make and cmake included), builds both variants and
# runs the whole suite. Works on a fresh Debian 12 machine, as root.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh build
make test
