#pragma once

#include "game/buildings/Building.h"

#include <memory>

namespace Pine {

// Makes stones; dust rises from it while it digs and settles after.
class Stonepit : public Building {
  public:
    Stonepit();

    std::string GetName() const override { return "Stonepit"; }
    void Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) override;
    void Update(int elapsedMs) override;
    void Draw(Graphics& g) override;
    void OnStateEnter(NState& state) override;

    std::unique_ptr<NPyroEffect> dust;
};

} // namespace Pine
