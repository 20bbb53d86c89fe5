#pragma once

#include "game/transports/ITransfer.h"
#include "game/transports/ITransfererListener.h"
#include "game/items/LevelItem.h"
#include "game/transports/Transferer.h"

#include <utility>

namespace Pine {

// A transfer between two cells of its own, a lower start cell and an upper top cell, both given
// by the template as offsets from the item's cell: the ladder and the rope. Once done, the two
// cells are linked, open transfer cells, and the mover carries workers between them.
class TwoEndedTransfer : public LevelItem, public ITransfer, public ITransfererListener {
  public:
    TwoEndedTransfer() = default;
    ~TwoEndedTransfer() override;

    std::pair<int, int> GetDepthCell() const override { return {cellRow, cellColumn}; }
    void Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) override;
    void LinkTransferCells() override;
    // Only the climbers move.
    void Update(int elapsedMs) override;
    void OccupyCells(const ptr::CountedPointer<LevelItem>& self) override;
    void ReserveTransfer(int, int) override {}
    // A climber at the other end: nothing more to do, unless the kind says otherwise.
    void OnTransferFinished(BaseUnit*) override {}

    // (row, column).
    std::pair<int, int> GetStartCell() const;
    std::pair<int, int> GetTopCell() const;
    const Transferer& GetMover() const { return mover; }

  protected:
    // What an end cell is until the transfer is done.
    virtual void PrepareEndCell(const ptr::CountedPointer<LevelItem>& self, int row, int column) = 0;
    // The other end from the cell a worker steps on at; none for a cell that is no end.
    LevelCell* OtherEnd(const LevelCell* from) const;
    // Done: no more work to order, both ends open, the level's reach worked out again.
    void OpenForWorkers();

    // (row offset, column offset), from the template alone.
    std::pair<int, int> startOffset{0, 0};
    std::pair<int, int> topOffset{0, 0};
    Transferer mover{this};

  private:
    void OpenEnds();
};

} // namespace Pine
