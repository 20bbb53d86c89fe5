#pragma once

#include "game/anim/AnimObject.h"
#include "game/buildings/Building.h"

namespace Pine {

// Makes food; its worker is seen at work only while a harvest is under way.
class Farm : public Building {
  public:
    // The worker rests this long between two passes of his animation.
    static constexpr int kWorkerPauseMs = 1500;
    // Past the pause already, so the first pass runs at once.
    static constexpr int kWorkerPauseElapsedMs = 1505;

    Farm() = default;

    std::string GetName() const override { return "Farm"; }
    void Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) override;
    void Update(int elapsedMs) override;
    void DrawOverlayImages(Graphics& g) override;
    void OnStateEnter(NState& state) override;
    void ApplyNextLevel() override;

    // Shared with the fisher: the worker animation shows the picture, paused at pauseFrame.
    static void SetUpWorker(AnimObject& worker, PineImage* picture, int pauseFrame);
    // Shared with the fisher: the worker and the animation clock run only while the building is
    // working, then the worker advances.
    static void UpdateWorker(Building& building, AnimObject& worker, int elapsedMs);

    AnimObject worker;
};

} // namespace Pine
