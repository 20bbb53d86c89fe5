/*
 * Keeps a grid cell's kind in step with the transfers that start on it, and undoes both in one
 * reset that also tells the transfer's item.
 */
#include "game/level/LevelCell.h"

#include "game/level/BaseElement.h"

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
    ptr::CountedPointer<Pine::BaseElement> transfer = std::move(transferItem);
    transferItem.reset();
    if (transfer)
        transfer->ResetTransfer();
    // The flags are cleared after the call above, so whatever it sets in them does not last.
    transferEnabled = false;
    transferBusy = false;
    notifyFlag = false;
}

void LevelCell::BecomeTransfer(const ptr::CountedPointer<Pine::BaseElement>& transfer, bool enabled) {
    transferItem = transfer;
    transferEnabled = enabled;
    if (kind == KIND_BLOCKED) {
        kind = KIND_TRANSFER;
        baseKind = KIND_BLOCKED;
    } else if (kind == KIND_OCCUPIED) {
        // The item keeps the cell occupied; the transfer shows up in the kind once the item
        // leaves.
        if (item)
            baseKind = KIND_TRANSFER;
    } else {
        kind = KIND_TRANSFER;
        baseKind = KIND_FREE;
    }
}

void LevelCell::OpenTransfer() {
    kind = KIND_TRANSFER;
    transferEnabled = true;
}

// Both cells must exist. Each then holds a counted pointer to the other, and Reset drops just its
// own cell's side.
void LevelCell::Link(const ptr::CountedPointer<LevelCell>& one, const ptr::CountedPointer<LevelCell>& other) {
    one->linkedCell = other;
    one->linkedRow = other->row;
    one->linkedColumn = other->column;
    other->linkedCell = one;
    other->linkedRow = one->row;
    other->linkedColumn = one->column;
}
