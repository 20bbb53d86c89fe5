#pragma once

#include "game/anim/AnimObject.h"
#include "game/buildings/Building.h"

namespace Pine {

// Makes food from the water; one fisherman per level of the hut is seen while a catch is under
// way (in the second episode a single one casting a net).
class Fisher : public Building {
  public:
    static constexpr int kPauseFrame = 15;
    static constexpr int kNetPauseFrame = 10;
    static constexpr Point kNetOffset{-1, 15};
    // Each further fisherman stands this much less than a picture's width to the right...
    static constexpr int kCopyOverlap = 55;
    // ...this much lower, and this much later in his animation.
    static constexpr int kCopyDrop = 5;
    static constexpr int kCopyDelay = 10;

    Fisher() = default;

    std::string GetName() const override { return "Fisher"; }
    void Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) override;
    void Update(int elapsedMs) override;
    void DrawOverlayImages(Graphics& g) override;
    void OnStateEnter(NState& state) override;
    void ApplyNextLevel() override;

    bool IsEpisode2() const;

    AnimObject worker;
    Point workerOffset{0, 0};
};

} // namespace Pine
