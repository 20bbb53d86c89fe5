#!/usr/bin/env bash
# Fails when a file of game/ includes a header of a folder on a higher floor than its own.
# Usage: check-floors.sh [repository root]
# Folders on one floor may include each other; every folder of game/ must stand on a floor, so a
# new folder is placed here before it is used.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}

# Lowest first; the README's table of game/'s floors shows the same order.
floors=(
  "level"
  "profiles"
  "board items buildings resources transports obstacles creatures workers road managers tutorials anim"
  "effects scenery hud"
  "screens menus map levelscreen players"
  "app"
)

declare -A floorOf
for index in "${!floors[@]}"; do
  for folder in ${floors[$index]}; do
    floorOf[$folder]=$index
  done
done

cd "$root"
if [[ ! -d game ]]; then
  echo "check-floors: no game/ folder under $root" >&2
  exit 2
fi

faults=0
sources=(--include='*.h' --include='*.hpp' --include='*.cpp' --include='*.c' --include='*.inl')
while IFS= read -r -d '' file; do
  folder=${file#game/}
  folder=${folder%%/*}
  if [[ -z ${floorOf[$folder]+set} ]]; then
    echo "$file: folder game/$folder/ stands on no floor (add it to $0)"
    faults=$((faults + 1))
  fi
done < <(find game -mindepth 2 -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.c' -o -name '*.inl' \) -print0)

pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*["<](game/([^/">]+)/[^">]*)'
while IFS= read -r hit; do
  file=${hit%%:*}
  rest=${hit#*:}
  number=${rest%%:*}
  line=${rest#*:}
  folder=${file#game/}
  folder=${folder%%/*}
  [[ -n ${floorOf[$folder]+set} && $line =~ $pattern ]] || continue
  header=${BASH_REMATCH[1]}
  target=${BASH_REMATCH[2]}
  own=${floorOf[$folder]}
  if [[ -z ${floorOf[$target]+set} ]]; then
    echo "$file:$number: includes game/$target/, a folder on no floor"
    faults=$((faults + 1))
  elif ((floorOf[$target] > own)); then
    echo "$file:$number: game/$folder/ (floor $((own + 1))) includes game/$target/ (floor $((floorOf[$target] + 1))), above it"
    faults=$((faults + 1))
  fi
done < <(grep -rnE "${sources[@]}" "$pattern" game | sort -t: -k1,1 -k2,2n)

if ((faults > 0)); then
  echo "check-floors: $faults include(s) against the floors of game/"
  exit 1
fi
echo "check-floors: every include of game/ stays on its floor or below"
