#include "game/level/LevelCell.h"

#include "game/level/items/LevelItem.h"

#include <utility>

LevelCell::LevelCell() {
    Reset();
}

LevelCell::~LevelCell() = default;

void LevelCell::Reset() {
    item.reset();
    kind = KIND_FREE;
    baseKind = KIND_FREE;
    linkedCell.reset();
    linkedRow = kNoCell;
    linkedColumn = kNoCell;
    // Dropped before the call, so a transfer that resets its own cells cannot come back here.
    ptr::CountedPointer<Pine::LevelItem> transfer = std::move(transferItem);
    transferItem.reset();
    if (transfer)
        transfer->ResetTransfer();
    transferEnabled = false;
    transferBusy = false;
    notifyFlag = false;
}
