#pragma once

#include "game/buildings/WorkerAnimatorBuilding.h"

#include <memory>

namespace Pine {

// The smith hammers at his anvil, sparks flying, while the forge stands idle.
class BlackSmith : public WorkerAnimatorBuilding {
  public:
    // Where the sparks fly from, from the building's position.
    static constexpr Point kSparksOffset{63, 30};

    BlackSmith();

    std::string GetName() const override { return "BlackSmith"; }
    void Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) override;
    void Draw(Graphics& g) override;

    std::unique_ptr<NPyroEffect> sparks;

  protected:
    void OnBuildingUpdated(int elapsedMs) override;
    void OnWorkerStarted() override;
    void OnWorkerStopped() override;
};

} // namespace Pine
