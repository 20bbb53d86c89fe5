#!/usr/bin/env bash
# Installs what is missing, builds everything with the sanitizers and runs every test headless:
# the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer (fuzz targets included,
# for a bounded time), then the threaded tests again under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy KELVARA_HEADLESS=1
export CCACHE_BASEDIR="$PWD"
jobs=$(nproc)
cmake --preset tsan
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan -j "$jobs"
cmake --preset debug-asan
cmake --build --preset debug-asan -j "$jobs"
ctest --preset debug-asan -j "$jobs"
