#pragma once

#include "framework/util/CountedPointer.h"

namespace Pine {
class BaseElement;
class LevelItem;
} // namespace Pine

// One cell of the level board's grid. The board creates, resets and releases the cells and
// always holds them through counted pointers.
class LevelCell {
  public:
    // Kinds of a cell; the board counts free, station and transfer cells as passable.
    enum Kind {
        KIND_NOT_SET = 0,
        KIND_FREE = 1,
        KIND_BLOCKED = 2,
        KIND_OCCUPIED = 3,
        KIND_STATION = 5,
        KIND_TRANSFER = 6
    };
    static constexpr int kNoCell = -10000;

    LevelCell();
    ~LevelCell();
    LevelCell(const LevelCell&) = delete;
    LevelCell& operator=(const LevelCell&) = delete;

    // Back to a free cell with no links; the transfer item that acted here forgets its transfer.
    // Row and column stay.
    void Reset();
    // The cell where a transfer starts: it stays passable and remembers what it was under the
    // transfer (blocked ground, or the item standing on it).
    void BecomeTransfer(const ptr::CountedPointer<Pine::BaseElement>& transfer, bool enabled);
    // The two ends of one transfer lead to each other.
    static void Link(const ptr::CountedPointer<LevelCell>& one, const ptr::CountedPointer<LevelCell>& other);
    // The transfer from here can be taken: a transfer cell, enabled.
    void OpenTransfer();

    int kind = KIND_FREE;
    // What the cell becomes again when the item standing on it leaves.
    int baseKind = KIND_FREE;
    ptr::CountedPointer<Pine::LevelItem> item;
    int row = 0;
    int column = 0;
    // The item whose transfer acts on this cell, the cell it leads to and that cell's place.
    ptr::CountedPointer<Pine::BaseElement> transferItem;
    ptr::CountedPointer<LevelCell> linkedCell;
    int linkedRow = kNoCell;
    int linkedColumn = kNoCell;
    bool transferEnabled = false;
    // A planned path has reserved the transfer from this cell.
    bool transferBusy = false;
    // Set on its cells by a notify point; the first worker stepping here clears it.
    bool notifyFlag = false;
};
