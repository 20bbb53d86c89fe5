/*
 * Puts a goal into its starting state; the stock flag is a prefix test, so "resource_wood" sets it
 * and "my_resource_" does not.
 */
#include "game/board/LevelGoal.h"

#include "framework/app/PineAppBase.h"

#include <algorithm>

void LevelGoal::Init(int count, const std::string& textId, const std::string& goalTag) {
    text = GetStringByName(textId);
    tag = goalTag;
    target = std::max(count, 1);
    remaining = target;
    done = false;
    tracksStock = tag.rfind("resource_", 0) == 0;
    hudWidth = 0;
    hudX = 0;
    cometLaunched = false;
}
