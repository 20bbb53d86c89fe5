#!/usr/bin/env bash
# A player's folder carried between the systems, both ways: the Linux build's play test writes
# its player's folder (non-ASCII names, progress, highscores) and hands over what its program left,
# the Windows build's does the same under Wine; then each opens the other's folder and plays on
# (PlayerFilesAcrossTest.cpp). Last, the two folders' player files are the same bytes.
#   player-files-across.sh LINUX_PROGRAM WINE_RUN WINDOWS_PROGRAM FOLDER
set -euo pipefail
linux_program=$1 wine_run=$2 windows_program=$3 folder=$4
if [ ! -x "$linux_program" ]; then
    echo "No $linux_program: build the Linux preset's tests first (cmake --build --preset gcc-optimised)." >&2
    exit 1
fi
rm -rf "$folder"
mkdir -p "$folder/linux" "$folder/windows"
filter=--gtest_filter=PlayerFilesAcross.*
status=0
run() {
    local system=$1 from=$2 to=$3 program_folder=$4
    shift 4
    echo "== $system, folder from: ${from:-its own}"
    local output
    # Each program runs in its own build's folder, where its data lies.
    output=$(cd "$program_folder" && KELVARA_PLAYER_FILES_FROM=$from KELVARA_PLAYER_FILES_TO=$to "$@" "$filter" 2>&1) || status=1
    echo "$output"
    # A filter that names nothing passes without a test.
    grep -q '^\[  PASSED  \] 1 test' <<< "$output" || status=1
}
run Linux "" "$folder/linux" "$(dirname "$linux_program")" "$linux_program"
run Windows "" "$folder/windows" "$(dirname "$windows_program")" "$wine_run" "$windows_program"
[ $status -eq 0 ] || exit $status
run Windows "$folder/linux" "" "$(dirname "$windows_program")" "$wine_run" "$windows_program"
run Linux "$folder/windows" "" "$(dirname "$linux_program")" "$linux_program"
# The player files each system's program left, byte for byte (settings.xml holds each system's
# own window settings).
for file in "$folder"/linux/*; do
    name=$(basename "$file")
    [ "$name" = settings.xml ] && continue
    cmp "$file" "$folder/windows/$name" || status=1
done
[ "$(ls "$folder/linux" | grep -vx settings.xml)" = "$(ls "$folder/windows" | grep -vx settings.xml)" ] || {
    echo "The two systems left different player files:" >&2
    ls "$folder/linux" "$folder/windows" >&2
    status=1
}
exit $status
