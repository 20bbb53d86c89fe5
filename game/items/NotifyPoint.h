#pragma once

#include "game/items/LevelItem.h"

namespace Pine {

// An invisible point: the first worker on any of its cells makes it report its tag once.
class NotifyPoint : public LevelItem {
  public:
    NotifyPoint();
    ~NotifyPoint() override;

    void Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) override;
    // Never shown, whatever the board asks.
    void SetVisible(bool visibleFlag) override;
    // Links its cells and flags them, leaving their kinds (they stay passable); also once done.
    void OccupyCells(const ptr::CountedPointer<LevelItem>& self) override;

    // A worker stepped on one of its cells; the first time it reports its tag.
    void Trigger();
    bool IsTriggered() const { return triggered; }

  private:
    bool triggered = false;
};

} // namespace Pine
