#pragma once

#include "game/buildings/Building.h"

namespace Pine {

// A gate of a township ("gate_l", "gate_r"). Its flags rise, fading in, once the township is
// complete; each gate's clock drifts a little, so the flags do not wave in step.
class Gate : public Building {
  public:
    Gate() = default;

    std::string GetName() const override { return "Gate"; }
    void Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) override;
    void Update(int elapsedMs) override;
    void DrawOverlayImages(Graphics& g) override;
    void ShowHappyWorker() override {}

    // The township is complete.
    void Open();

    bool opened = false;
    int timeSkew = 0;
    int overlayAlpha = 0;
};

} // namespace Pine
