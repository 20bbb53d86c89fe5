#!/usr/bin/env bash
# The game's start-up to the main menu and its peak memory at the first level on Windows (under
# Wine) against Linux, the same commit's two builds on the same data and records
# (SystemsBench.cpp): the two programs take turns, each going first in every other round, and the
# medians of the rounds give the ratios Windows / Linux. The machine's load is printed with them.
#   linux-vs-wine.sh LINUX_BUILD WINDOWS_BUILD [ROUNDS]
# LINUX_BUILD and WINDOWS_BUILD are build folders with bench_main_systems built (see
# bench/README.md); the Windows one's virtual display is started for the run when it is not up.
set -euo pipefail
linux=$(cd "$1" && pwd) windows=$(cd "$2" && pwd) rounds=${3:-5}
linux_program=$linux/bin/bench_main_systems
windows_program=$windows/bin/bench_main_systems.exe
for program in "$linux_program" "$windows_program"; do
    [ -x "$program" ] || [ -f "$program" ] || { echo "No $program: build bench_main_systems first." >&2; exit 1; }
done
out=$(mktemp -d /tmp/kelvara-linux-vs-wine-XXXXXX)
started_display=0
if [ ! -s "$windows/wine.display" ]; then
    "$windows/wine-display.sh" start
    started_display=1
fi
stop_display() {
    if [ $started_display -eq 1 ]; then
        "$windows/wine-display.sh" stop
    fi
}
trap stop_display EXIT
run() {
    local system=$1 round=$2
    if [ "$system" = linux ]; then
        "$linux_program" --benchmark_out="$out/linux-$round.json" --benchmark_out_format=json \
            > "$out/linux-$round.txt" 2>&1
    else
        "$windows/wine-run.sh" "$windows_program" --benchmark_out="$out/windows-$round.json" \
            --benchmark_out_format=json > "$out/windows-$round.txt" 2>&1
    fi || { echo "The $system run $round failed:" >&2; tail -20 "$out/$system-$round.txt" >&2; exit 1; }
}
for round in $(seq "$rounds"); do
    if [ $((round % 2)) -eq 1 ]; then order="linux windows"; else order="windows linux"; fi
    for system in $order; do
        echo "round $round: $system ($(uptime | sed 's/.*load average: /load /'))"
        run "$system" "$round"
    done
done
python3 - "$out" "$rounds" <<'PY'
import json, statistics, sys
folder, rounds = sys.argv[1], int(sys.argv[2])
figures = {}
for system in ("linux", "windows"):
    for round in range(1, rounds + 1):
        with open(f"{folder}/{system}-{round}.json") as f:
            for b in json.load(f)["benchmarks"]:
                if b.get("error_occurred"):
                    sys.exit(f"{system} round {round}: {b['name']}: {b.get('error_message')}")
                if b["name"].startswith("BM_StartUpToMainMenu"):
                    figures.setdefault(("start-up to main menu, ms", system), []).append(b["real_time"])
                elif b["name"].startswith("BM_FirstLevelPeakMemory"):
                    figures.setdefault(("peak memory at the first level, MiB", system), []).append(b["peak_MiB"])
for what in ("start-up to main menu, ms", "peak memory at the first level, MiB"):
    lin = statistics.median(figures[(what, "linux")])
    win = statistics.median(figures[(what, "windows")])
    print(f"{what}: Linux median {lin:.1f}, Windows (Wine) median {win:.1f}, ratio {win / lin:.2f}"
          f"  (Linux {', '.join(f'{v:.1f}' for v in figures[(what, 'linux')])};"
          f" Windows {', '.join(f'{v:.1f}' for v in figures[(what, 'windows')])})")
PY
echo "load at the end: $(uptime)"
rm -rf "$out"
