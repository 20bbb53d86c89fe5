/*
 * Sets up the store's look for the shared worker animation and adds a tooltip line for the load
 * bonus.
 */
#include "game/buildings/Store.h"

#include "framework/app/PineAppBase.h"
#include "game/board/LevelBoard.h"
#include "game/level/KindCodes.h"

namespace Pine {

namespace {
const WorkerAnimatorBuilding::Look kStoreLook{"EP01_WORKER_STORE_WORK", "",   -1,   3, 7,
                                         "EP01_WORKER_STORE_READ", true, false};
} // namespace

Store::Store() : WorkerAnimatorBuilding(kStoreLook) {
    specialKind = SpecialKind::kStore;
    facesOffset = kStoreFacesOffset;
}

void Store::GetExtraTooltip(std::wstring& text, const std::wstring& linesColor) {
    const int value = GetGameValueInt("add_value");
    // No bonus, or a valley board, adds nothing, not even the line break.
    if (value == 0 || (board && board->IsValley()))
        return;
    text += L"\n" + linesColor;
    static const char* const kLines[] = {"GAME_STOREHOUSE_ADD_1", "GAME_STOREHOUSE_ADD_2",
                                         "GAME_STOREHOUSE_ADD_3"};
    // The table counts from 0, so a value of 2 reads index 1, GAME_STOREHOUSE_ADD_2. The range
    // test keeps other values from reading outside it.
    if (value >= 1 && value <= 3)
        text += GetStringByName(kLines[value - 1]);
}

} // namespace Pine
