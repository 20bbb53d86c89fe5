#pragma once

#include "framework/effects/NPyroEffect.h"
#include "framework/util/CountedPointer.h"
#include "game/managers/BaseManager.h"
#include "game/items/ActiveItemsArray.h"

#include <string>
#include <vector>

class LevelData;

namespace Pine {

class LevelItem;

// Makes one of the level's fish jump now and then; on the lava levels a burst of fire instead.
class FishManager : public BaseManager {
  public:
    using ItemPtr = ptr::CountedPointer<LevelItem>;

    FishManager() = default;

    std::string GetName() const override { return "FishManager"; }
    void Init(LevelBoard* levelBoard) override;
    // The episode map's set-up: the fish among the map's own items, the pause from its record.
    void InitFromItems(const ptr::CountedPointer<LevelData>& levelData, const std::vector<ItemPtr>& itemList);
    void Update(int elapsedMs) override;
    void Draw(Graphics* graphics) override;

    const std::vector<ItemPtr>& GetFish() const { return fish; }
    int GetPause() const { return pause; }
    int GetWaited() const { return waited; }
    bool IsFireMode() const { return fireMode; }
    ActiveItemsArray<NPyroEffect>& GetBursts() { return bursts; }

  private:
    void Setup(const ptr::CountedPointer<LevelData>& levelData, const std::vector<ItemPtr>& itemList);

    std::vector<ItemPtr> fish;
    int minPause = 0;
    int maxPause = 0;
    int pause = 0;
    int waited = 0;
    bool fireMode = false;
    ActiveItemsArray<NPyroEffect> bursts;
};

} // namespace Pine
