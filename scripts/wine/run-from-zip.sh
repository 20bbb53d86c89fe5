#!/usr/bin/env bash
# Unpacks the Windows zip into a fresh folder and runs test programs from there under Wine, each
# beside the zip's kelvara.exe, so that the programs and the game play the zip's packed data (the
# folder has no res/) and the program test starts the zip's own kelvara.exe; then checks that
# nothing was written into the folder.
#   run-from-zip.sh ZIP FOLDER WINE_RUN PROGRAM:GTEST_FILTER...
# Exits 77 (ctest's skip) when the zip has not been built.
set -euo pipefail
zip=$1 folder=$2 wine_run=$3
shift 3
if [ ! -f "$zip" ]; then
    echo "No $zip: build it first (cmake --build --preset windows --target kelvara_zip)."
    exit 77
fi
rm -rf "$folder"
mkdir -p "$folder"
(cd "$folder" && cmake -E tar xf "$zip")
game="$folder/Kelvara"
for name in kelvara.exe game.rfa archive.cfg ReadMe.txt; do
    [ -f "$game/$name" ] || { echo "The zip lacks Kelvara/$name" >&2; exit 1; }
done
[ ! -e "$game/res" ] || { echo "The zip holds a res/ folder: the game would not read its packed data" >&2; exit 1; }
unpacked=$(cd "$game" && find . | sort)
added=()
status=0
for run in "$@"; do
    program=${run%%:*}
    filter=${run#*:}
    cp "$program" "$game/"
    added+=("./$(basename "$program")")
    echo "== $(basename "$program") --gtest_filter=$filter, from $game"
    output=$("$wine_run" "$game/$(basename "$program")" "--gtest_filter=$filter" 2>&1) || status=1
    echo "$output"
    # A filter that names nothing passes without a test.
    grep -q '^\[  PASSED  \] [1-9]' <<< "$output" || status=1
done
# What the runs left in the folder, but for the test programs put there.
left=$(cd "$game" && find . | sort | grep -vxF -f <(printf '%s\n' "${added[@]}") || true)
if [ "$left" != "$unpacked" ]; then
    echo "The game wrote beside itself:" >&2
    diff <(echo "$unpacked") <(echo "$left") >&2 || true
    status=1
fi
exit $status
