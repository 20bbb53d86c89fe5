#pragma once

#include "game/transports/TwoEndedTransfer.h"

namespace Pine {

// Built by a worker from its start cell; until then its two end cells are closed. It draws the
// workers climbing, shows no action bar and never blinks.
class Ladder : public TwoEndedTransfer {
  public:
    Ladder();
    ~Ladder() override;

    void Draw(Graphics& g) override;
    // The workers build it from the start cell.
    std::pair<int, int> GetCellsCenter() const override { return GetStartCell(); }
    void FinishAction() override;
    ItemTooltip GetTooltip(bool checkState) override;

    void Transfer(BaseUnit* worker, LevelCell* startCell) override;

  protected:
    // Closed until built.
    void PrepareEndCell(const ptr::CountedPointer<LevelItem>& self, int row, int column) override;
};

} // namespace Pine
