#pragma once

#include "game/buildings/Building.h"

namespace Pine {

// The workers' main home; its flag waves once per level of the castle.
class Castle : public Building {
  public:
    Castle() = default;

    std::string GetName() const override { return "Castle"; }
    void Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) override;
    void Update(int elapsedMs) override;
    void DrawOverlayImages(Graphics& g) override;
    void GetExtraTooltip(std::wstring& text, const std::wstring& linesColor) override;
    void OnStateFinished(NState& state) override;
};

} // namespace Pine
