#!/usr/bin/env bash
# The floors check on small trees of its own: it passes includes that stay on their floor or go
# down, and fails on one that runs up, on an include of a folder on no floor and on a folder on
# no floor.
# Usage: check-floors-test.sh <path of check-floors.sh>
set -uo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
runs=0

# A tree: lines "path|text".
make_tree() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree/game"
  local entry
  for entry in "$@"; do
    mkdir -p "$work/tree/$(dirname "${entry%%|*}")"
    printf '%b\n' "${entry#*|}" >>"$work/tree/${entry%%|*}"
  done
}

# expect <name> <exit code> <text the output must hold, or empty>
expect() {
  local name=$1 code=$2 text=$3 output status
  runs=$((runs + 1))
  output=$(bash "$check" "$work/tree" 2>&1)
  status=$?
  if [[ $status -ne $code ]]; then
    echo "FAILED $name: exit $status, expected $code"
    echo "$output"
    failures=$((failures + 1))
  elif [[ -n $text && $output != *"$text"* ]]; then
    echo "FAILED $name: output lacks \"$text\""
    echo "$output"
    failures=$((failures + 1))
  else
    echo "ok $name"
  fi
}

make_tree 'game/level/LevelData.h|#pragma once' \
  'game/board/LevelBoard.h|#include "game/level/LevelData.h"\n#include "game/items/LevelItem.h"' \
  'game/items/LevelItem.h|#include "game/board/LevelBoard.h"' \
  'game/app/GameApp.cpp|#include "game/screens/DialogManager.h"\n#include "game/level/LevelData.h"' \
  'game/screens/DialogManager.h|#include <game/hud/Tooltip.h>' \
  'game/hud/Tooltip.h|#include "framework/widgets/Widget.h"'
expect "down and sideways pass" 0 "stays on its floor or below"

make_tree 'game/level/LevelData.cpp|#include "game/level/LevelData.h"\n  #  include "game/app/GameApp.h"' \
  'game/level/LevelData.h|#pragma once' 'game/app/GameApp.h|#pragma once'
expect "level including the app fails" 1 \
  "game/level/LevelData.cpp:2: game/level/ (floor 1) includes game/app/ (floor 6), above it"

make_tree 'game/board/LevelBoard.cpp|#include "game/screens/DialogManager.h"' \
  'game/screens/DialogManager.h|#pragma once'
expect "board including the screens fails" 1 "game/board/LevelBoard.cpp:1: game/board/ (floor 3) includes game/screens/"

make_tree 'game/profiles/ProfileManager.cpp|#include <game/players/EnterNameDlg.h>' \
  'game/players/EnterNameDlg.h|#pragma once'
expect "an angle-bracket include upward fails" 1 "includes game/players/ (floor 5), above it"

make_tree 'game/buildings/Building.h|#include "game/effects/MultiEffects.h"' \
  'game/effects/MultiEffects.h|#pragma once'
expect "the building including its effects fails" 1 \
  "game/buildings/Building.h:1: game/buildings/ (floor 3) includes game/effects/ (floor 4), above it"

make_tree 'game/board/LevelBoard.h|#include "game/scenery/Fog.h"' 'game/scenery/Fog.h|#pragma once'
expect "the board including its scenery fails" 1 "game/board/LevelBoard.h:1: game/board/ (floor 3) includes game/scenery/"

make_tree 'game/board/LevelBoard.h|#include "game/hud/Tooltip.h"' 'game/hud/Tooltip.h|#pragma once'
expect "the board including its tips fails" 1 "game/board/LevelBoard.h:1: game/board/ (floor 3) includes game/hud/"

make_tree 'game/attic/Old.h|#pragma once'
expect "a folder on no floor fails" 1 "folder game/attic/ stands on no floor"

make_tree 'game/level/LevelData.h|#include "game/attic/Old.h"'
expect "an include of a folder on no floor fails" 1 "includes game/attic/, a folder on no floor"

make_tree 'game/level/LevelData.h|// #include "game/app/GameApp.h" is not an include'
expect "a commented include passes" 0 ""

rm -rf "$work/tree" && mkdir -p "$work/tree"
expect "a root without game/ is an error" 2 "no game/ folder"

echo "check-floors-test: $((runs - failures)) of $runs cases as expected"
[[ $failures -eq 0 ]]
