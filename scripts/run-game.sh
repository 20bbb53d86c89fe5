#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it on the demo data.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
export CCACHE_BASEDIR="$PWD"
cmake --preset release
cmake --build --preset release -j "$(nproc)"
cd build/release/bin
exec ./kelvara "$@"
