#!/usr/bin/env bash
# Installs what is missing, builds and runs every test headless: the threaded test programs under
# ThreadSanitizer; the optimised gcc build of the program players run, with the tests the
# sanitizers skip; the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer (fuzz
# targets included, for a bounded time); and last the Windows build, cross-built with mingw-w64
# on libraries made from Debian's source packages, its whole suite run under Wine on a virtual
# display.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy KELVARA_HEADLESS=1
export CCACHE_BASEDIR="$PWD"
jobs=$(nproc)
# Precompiled headers: a clean build spends most of its time parsing the same headers again.
pch=(-DKELVARA_TEST_PCH=ON -DKELVARA_LIBRARY_PCH=ON)
# ... and then instantiating the same templates and emitting the same inline code again: sixteen
# source files compiled as one take well under half the time on two processors.
unity=(-DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16)
# A test that fails is run once more, so that a failure which does not come back (one board test
# failed once on a busy machine and never again in hundreds of reruns) does not turn the whole run
# red; its first run still shows in the log as "Failed". A fault that reproduces fails both runs.
# The first run's output goes to the log with it: a failure that does not come back leaves nothing
# else to go on once the build folders are gone.
retry=(--repeat until-pass:2 --output-on-failure)
cmake --preset tsan "${pch[@]}" "${unity[@]}"
cmake --build --preset tsan -j "$jobs" --target kelvara_threaded_tests
ctest --preset tsan -j "$jobs" "${retry[@]}"
cmake --preset gcc-optimised "${pch[@]}" "${unity[@]}"
# The whole suite is built and run under the sanitizers below and, built with gcc at -O2, under
# Wine. Here: the program players run, the data tree (which the Windows build takes too), the tests
# that the sanitizers' allocator makes skip (what the process gives back to the system) and the
# play tests, whose player folders the Windows stage carries across.
cmake --build --preset gcc-optimised -j "$jobs" --target kelvara kelvara_assets test_platform_system test_game_play
ctest --preset gcc-optimised -j "$jobs" -L platform/system "${retry[@]}"
cmake --preset debug-asan "${pch[@]}" "${unity[@]}"
cmake --build --preset debug-asan -j "$jobs"
ctest --preset debug-asan -j "$jobs" "${retry[@]}"
# The configure step cross-builds the libraries its targets link, and checks that a prefix kept
# from before still has their current source versions. The Wine prefix is made afresh, by the
# build's first test listing (the build lists each test program's tests under Wine), and the tests
# run in the same one.
cmake --preset windows -DKELVARA_WINDOWS_DEPS_CHECK=ON "${unity[@]}"
build/windows/wine-display.sh stop
rm -rf build/windows/wine build/windows/wine.*
cmake --build --preset windows -j "$jobs"
# The zip a Windows player gets: the test windows/zip unpacks it and plays the episode from there.
cmake --build --preset windows -j "$jobs" --target kelvara_zip
# The play records one by one are left out there (label wine-long): under Wine the game's tests
# take turns, and the whole episode, played from the unpacked zip, plays them all in one run.
# A test under Wine spends much of its time waiting (Wine's own start-up, a desktop per test,
# the wait for a closed window's withdrawal), so twice as many run side by side as there are
# processors: on two processors each test takes about a third longer, and the stage a third less.
ctest --preset windows -j "$((jobs * 2))" -LE wine-long "${retry[@]}"
