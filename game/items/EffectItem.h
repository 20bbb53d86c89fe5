#pragma once

#include "game/items/LevelItem.h"

namespace Pine {

// An invisible point of scenery that bursts (a geyser) at random intervals. It takes no part in
// play: never hovered, clicked or explained.
class EffectItem : public LevelItem {
  public:
    EffectItem();
    ~EffectItem() override;

    bool HitTest(int, int) const override { return false; }
    void Draw(Graphics&) override {}
    void Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) override;
    void Update(int elapsedMs) override;
    ItemTooltip GetTooltip(bool) override { return ItemTooltip(); }
    // The burst.
    void StartItemParticle() override;

    int GetMinimumInterval() const { return minimumInterval; }
    int GetMaximumInterval() const { return maximumInterval; }
    int GetNextInterval() const { return nextInterval; }
    int GetElapsed() const { return elapsed; }

  private:
    int minimumInterval = 0;
    int maximumInterval = 0;
    int nextInterval = 0;
    int elapsed = 0;
};

} // namespace Pine
