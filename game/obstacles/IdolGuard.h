#pragma once

#include "game/items/LevelItem.h"

#include <utility>
#include <vector>

namespace Pine {

// A guard that stands in the way until a worker brings its offering. The idol (subtype "idol")
// blocks one board cell and keeps part of the board under the fog until it is paid.
class IdolGuard : public LevelItem {
  public:
    IdolGuard();
    ~IdolGuard() override;

    bool HitTest(int x, int y) const override;
    void Draw(Graphics& g) override;
    void Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) override;
    void FinishAction() override;
    ItemTooltip GetTooltip(bool checkState) override;
    // The worker has handed over the offering.
    virtual void OnWorkDone();

    // (row, column).
    const std::pair<int, int>& GetIdolCell() const { return idolCell; }
    const std::vector<PineImage*>& GetIdleImages() const { return idleImages; }
    bool ShowsTip() const { return showTip; }

  protected:
    // The base FinishAction of every item, without the idol's cell and fog.
    void FinishItemAction() { LevelItem::FinishAction(); }

    std::pair<int, int> idolCell{0, 0};
    std::vector<PineImage*> idleImages;
    bool showTip = true;
};

} // namespace Pine
