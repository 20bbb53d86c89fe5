#pragma once

#include "game/buildings/Building.h"

namespace Pine {

// Makes wood; its saw turns only while it cuts, and stands still otherwise.
class Sawmill : public Building {
  public:
    Sawmill() = default;

    std::string GetName() const override { return "Sawmill"; }
    void Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) override;
    void Update(int elapsedMs) override;
    void DrawOverlayImages(Graphics& g) override;
    void OnStateEnter(NState& state) override;

    PineImage* sawImage = nullptr;

  private:
    void DrawIdleSaw(Graphics& g);
};

} // namespace Pine
