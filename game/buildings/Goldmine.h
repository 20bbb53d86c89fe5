#pragma once

#include "game/buildings/Building.h"

namespace Pine {

// Makes gold; the mine is lit while it works, with one lit picture per level of the mine.
class Goldmine : public Building {
  public:
    // The lit picture of level n is cel n + this.
    static constexpr int kLitCelOffset = 9;

    Goldmine() = default;

    std::string GetName() const override { return "Goldmine"; }
    void Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) override;
    void DrawImage(Graphics& g, bool highlight) override;
    void OnStateEnter(NState& state) override;

    // The cel the mine shows now.
    int GetDrawnCel() const;
};

} // namespace Pine
