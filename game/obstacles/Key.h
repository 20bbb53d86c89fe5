#pragma once

#include "game/items/LevelItem.h"

namespace Pine {

// A key a worker picks up to open a teleport.
class Key : public LevelItem {
  public:
    Key();
    ~Key() override;

    void Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) override;
    void FinishAction() override;
};

} // namespace Pine
