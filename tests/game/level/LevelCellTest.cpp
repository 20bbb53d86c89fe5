/*
 * Checks that resetting a level cell returns it to the free state, keeps its row and column, and
 * lets go of the items and cells it held. A stub transfer item takes part because the calls can go
 * in a circle: the cell's Reset calls the item's ResetTransfer, which may call Reset on the same
 * cell. The last test covers the cast from an item handle to an interface.
 */
#include "game/items/ItemCast.h"
#include "game/level/LevelCell.h"

#include <gtest/gtest.h>

namespace {

class Transfer {
  public:
    virtual ~Transfer() = default;
    virtual int Lanes() const = 0;
};

// A transfer item that counts its resets and, like a ladder, resets the cells it acts on.
class TransferItem : public Pine::LevelItem, public Transfer {
  public:
    void ResetTransfer() override {
        // Counted before the cell is reset, so a nested call through the cell would show as a
        // second reset.
        ++resets;
        if (cell)
            cell->Reset();
    }
    int Lanes() const override { return 2; }
    int resets = 0;
    // Not owned; while it is null, the item does no more than count.
    LevelCell* cell = nullptr;
};

TEST(LevelCell, ResetForgetsEverythingButItsPlace) {
    ptr::CountedPointer<LevelCell> cell(new LevelCell());
    ptr::CountedPointer<LevelCell> other(new LevelCell());
    cell->row = 4;
    cell->column = 9;
    auto* transfer = new TransferItem();
    ptr::CountedPointer<Pine::LevelItem> transferItem(transfer);
    cell->kind = LevelCell::KIND_TRANSFER;
    cell->baseKind = LevelCell::KIND_TRANSFER;
    cell->item = transferItem;
    cell->transferItem = transferItem;
    cell->linkedCell = other;
    cell->linkedRow = 2;
    cell->linkedColumn = 9;
    cell->transferEnabled = true;
    cell->transferBusy = true;
    cell->notifyFlag = true;

    cell->Reset();
    EXPECT_EQ(cell->kind, LevelCell::KIND_FREE);
    EXPECT_EQ(cell->baseKind, LevelCell::KIND_FREE);
    EXPECT_FALSE(cell->item);
    EXPECT_FALSE(cell->transferItem);
    EXPECT_FALSE(cell->linkedCell);
    EXPECT_EQ(cell->linkedRow, -10000);
    EXPECT_EQ(cell->linkedColumn, -10000);
    EXPECT_FALSE(cell->transferEnabled);
    EXPECT_FALSE(cell->transferBusy);
    EXPECT_FALSE(cell->notifyFlag);
    EXPECT_EQ(cell->row, 4);
    EXPECT_EQ(cell->column, 9);
    EXPECT_EQ(transfer->resets, 1);
    // The cell held this item through two handles, so a count of 1 shows that both were dropped.
    EXPECT_EQ(transferItem.useCount(), 1);
    EXPECT_EQ(other.useCount(), 1);

    cell->Reset();
    EXPECT_EQ(transfer->resets, 1);
}

TEST(LevelCell, ATransferResettingItsOwnCellIsCalledOnce) {
    ptr::CountedPointer<LevelCell> cell(new LevelCell());
    auto* transfer = new TransferItem();
    ptr::CountedPointer<Pine::LevelItem> keep(transfer);
    cell->transferItem = keep;
    // From here Reset leads to ResetTransfer and back to Reset on the same cell. The inner call
    // must not reach the transfer again, or the two would call each other without end.
    transfer->cell = cell.get();
    cell->Reset();
    EXPECT_EQ(transfer->resets, 1);
    EXPECT_FALSE(cell->transferItem);
}

TEST(LevelCell, ANewCellIsFree) {
    LevelCell cell;
    EXPECT_EQ(cell.kind, LevelCell::KIND_FREE);
    EXPECT_EQ(cell.baseKind, LevelCell::KIND_FREE);
    EXPECT_EQ(cell.linkedRow, LevelCell::kNoCell);
    EXPECT_FALSE(cell.item);
}

TEST(ItemCast, SeesTheItemThroughItsInterface) {
    ptr::CountedPointer<Pine::LevelItem> transfer(new TransferItem());
    ptr::CountedPointer<Pine::LevelItem> plain(new Pine::LevelItem());
    ASSERT_NE(ItemCast<Transfer>(transfer), nullptr);
    EXPECT_EQ(ItemCast<Transfer>(transfer)->Lanes(), 2);
    EXPECT_EQ(ItemCast<Transfer>(plain), nullptr);
    // An item that lacks the interface gives null, but an empty handle throws.
    EXPECT_THROW(ItemCast<Transfer>(ptr::CountedPointer<Pine::LevelItem>()), ptr::NullPointerException);
    EXPECT_EQ(plain->kindCode, "_none_");
}

} // namespace
