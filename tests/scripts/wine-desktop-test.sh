#!/usr/bin/env bash
# Wine's desktop never holds a test's output: on a server of its own (the build's Wine prefix,
# copied), a program that opens a window while another program runs on the desktop must close its
# output when it ends. A desktop the program itself started would keep its standard error until
# every program on the desktop had ended, and ctest would wait for it.
# Usage: wine-desktop-test.sh <the build's wine-run.sh> <the build's Wine prefix> <wineserver>
# Exits 77 (ctest's skip) without the tests' virtual display.
set -euo pipefail
launcher=$1 prefix=$2 wineserver=$3
if [ ! -f "$prefix.display" ] || [ ! -f "$prefix/system.reg" ]; then
    echo "No virtual display or Wine prefix of the build: run it with the Windows tests."
    exit 77
fi
work=$(mktemp -d)
copy=$work/wine
cleanup() {
    # Opened for reading too, so that it never waits for a reader.
    [ -p "$work/line" ] && echo stop 1<> "$work/line" || true
    if [ -d "$copy" ]; then
        WINEPREFIX=$copy "$wineserver" -k 2> /dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
# The files are the prefix's own (Wine writes its registry to a new file and renames it over the
# old, so the links never change the build's); the registry is copied whole all the same.
cp -al "$prefix" "$copy"
rm -f "$copy"/*.reg
cp "$prefix"/*.reg "$copy/"
cp "$prefix.display" "$copy.display"
sed "s|^export WINEPREFIX=.*|export WINEPREFIX='$copy'|" "$launcher" > "$work/wine-run.sh"
chmod +x "$work/wine-run.sh"
run=$work/wine-run.sh

# The server starts with its system's processes; the desktop that starting opened ends a second
# after its last program, unless something holds it.
"$run" cmd.exe /c exit < /dev/null > /dev/null 2>&1
sleep 5

# A program on the desktop that opens no window, until told to end.
mkfifo "$work/line"
"$run" cmd.exe /c "echo waiting& set /p line=" <> "$work/line" > "$work/waiting.out" 2>&1 &
for _ in $(seq 600); do
    grep -q waiting "$work/waiting.out" && break
    sleep 0.1
done
grep -q waiting "$work/waiting.out" || { echo "The waiting program did not start" >&2; exit 1; }

# A program that opens a window (rundll32's own, then asks for the desktop's) and ends.
{ "$run" rundll32.exe user32.dll,GetDesktopWindow 3>&- 2>&1; echo $? >&3; } 3> "$work/window.status" | cat > "$work/window.out" &
reader=$!
for _ in $(seq 1200); do
    [ -s "$work/window.status" ] && break
    sleep 0.1
done
[ -s "$work/window.status" ] || { echo "The window program did not end" >&2; exit 1; }
# Its output closes with it, though the other program still runs.
for _ in $(seq 100); do
    kill -0 "$reader" 2> /dev/null || break
    sleep 0.1
done
if kill -0 "$reader" 2> /dev/null; then
    echo "The window program ended (status $(cat "$work/window.status")), but its output stays open while another program runs" >&2
    exit 1
fi
echo "The window program ended with status $(cat "$work/window.status") and its output closed"
[ "$(cat "$work/window.status")" = 0 ]
