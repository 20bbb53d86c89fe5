#pragma once

#include "game/level/items/ITransfer.h"
#include "game/level/items/LevelItem.h"
#include "game/level/items/Transferer.h"

#include <utility>

namespace Pine {

// Joins a lower start cell and an upper top cell. Once a worker has built it, the two cells are
// open transfer cells and the ladder draws the workers climbing between them.
class Ladder : public LevelItem, public ITransfer {
  public:
    Ladder();
    ~Ladder() override;

    std::pair<int, int> GetDepthCell() const override { return {cellRow, cellColumn}; }
    void Draw(Graphics& g) override;
    void Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) override;
    void LinkTransferCells() override;
    // Only the climbers move: a ladder shows no action bar and never blinks.
    void Update(int elapsedMs) override;
    // The workers build it from the start cell.
    std::pair<int, int> GetCellsCenter() const override { return GetStartCell(); }
    void FinishAction() override;
    ItemTooltip GetTooltip(bool checkState) override;
    void OccupyCells(const ptr::CountedPointer<LevelItem>& self) override;

    void Transfer(BaseUnit* worker, LevelCell* startCell) override;
    void ReserveTransfer(int, int) override {}

    // (row, column).
    std::pair<int, int> GetStartCell() const;
    std::pair<int, int> GetTopCell() const;
    const Transferer& GetMover() const { return mover; }

  private:
    void CloseEndCell(const ptr::CountedPointer<LevelItem>& self, int row, int column);
    void OpenEnds();

    // (row offset, column offset), from the template alone.
    std::pair<int, int> startOffset{0, 0};
    std::pair<int, int> topOffset{0, 0};
    Transferer mover;
};

} // namespace Pine
