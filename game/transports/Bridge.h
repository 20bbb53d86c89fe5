#pragma once

#include "game/items/LevelItem.h"

namespace Pine {

class NPyroEffect;

// Built by a worker across water or a gap; built, it shows its next cel and takes no more orders.
class Bridge : public LevelItem {
  public:
    Bridge();
    ~Bridge() override;

    void Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) override;
    void StartAction() override;
    void FinishAction() override;
    ItemTooltip GetTooltip(bool checkState) override;

    void SetBuilt();
    // The board's effects layer owns it; null once the bridge stands.
    NPyroEffect* GetBuildEffect() const { return buildEffect; }

  private:
    NPyroEffect* buildEffect = nullptr;
};

} // namespace Pine
