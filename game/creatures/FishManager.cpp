/*
 * Picks a random fish after each random pause and makes it jump, or in fire mode starts a burst of
 * fire at its cell. Both set-up paths share Setup, which collects the fish, takes over their
 * animations and draws the first pause. Update counts the pause and keeps the running bursts
 * moving; Draw shows either the bursts or the fish, not both.
 */
#include "game/creatures/FishManager.h"

#include "framework/events/EventsManager.h"
#include "framework/util/RandomGenerator.h"
#include "game/board/LevelBoard.h"
#include "game/level/LevelData.h"
#include "game/items/Animation.h"

namespace Pine {

namespace {
constexpr int kCellSize = LevelItem::kCellSize;
} // namespace

void FishManager::Init(LevelBoard* levelBoard) {
    BaseManager::Init(levelBoard);
    Setup(levelBoard->GetLevelData(), levelBoard->GetAmbientItems());
    fireMode = levelBoard->IsEpisode4();
    EventsManager::GetInstance()->AddListener(this);
}

void FishManager::InitFromItems(const ptr::CountedPointer<LevelData>& levelData,
                                const std::vector<ItemPtr>& itemList) {
    Setup(levelData, itemList);
    fireMode = false;
}

void FishManager::Setup(const ptr::CountedPointer<LevelData>& levelData,
                        const std::vector<ItemPtr>& itemList) {
    fish.clear();
    for (const ItemPtr& item : itemList)
        if (item && item->IsTypeAndSubtype("animation", "fishes")) {
            fish.push_back(item);
            // They jump only when this manager says so.
            if (auto* jumping = dynamic_cast<Animation*>(item.get())) {
                jumping->playOnce = true;
                jumping->active = false;
            }
        }
    ptr::CountedPointer<ItemTemplate> range = levelData ? levelData->GetTemplate("fishes1") : nullptr;
    // Without the record both bounds are 0, and so is the pause.
    minPause = range ? ParseItemInt(range->GetGameValue("no_anim_time_min")) : 0;
    maxPause = range ? ParseItemInt(range->GetGameValue("no_anim_time_max")) : 0;
    pause = RandomInt(minPause, maxPause);
    waited = 0;
}

void FishManager::Update(int elapsedMs) {
    if (waited < pause) {
        waited += elapsedMs;
    } else if (!fish.empty()) {
        pause = RandomInt(minPause, maxPause);
        // Only the pauses drawn here are halved, not the first one from Setup: 3001 becomes 1500.
        if (fireMode)
            pause /= 2;
        waited = 0;
        // The list is not empty here, so the upper bound is never below 0.
        const ItemPtr& chosen = fish[size_t(RandomInt(0, int(fish.size()) - 1))];
        if (fireMode) {
            NPyroEffect* burst = bursts.GetFreeItem();
            const float x = float(chosen->cellColumn * kCellSize + kCellSize / 2);
            const float y = float(chosen->cellRow * kCellSize + kCellSize / 2);
            // Bursts are reused, so Init is run only on one not yet initialised, while the
            // position is set anew at every start.
            if (!burst->initialised)
                burst->Init("FireFish", x, y);
            burst->x = x;
            burst->y = y;
            burst->Start();
        } else if (auto* jumping = dynamic_cast<Animation*>(chosen.get())) {
            jumping->Replay();
        }
    }
    // Outside the pause test, so that a burst plays on while the next pause is counted.
    ActiveItemsArray<NPyroEffect>::UpdateActive(bursts, elapsedMs);
}

void FishManager::Draw(Graphics* graphics) {
    if (fireMode) {
        ActiveItemsArray<NPyroEffect>::DrawActive(bursts, graphics);
        return;
    }
    if (!graphics)
        return;
    for (const ItemPtr& item : fish)
        item->Draw(*graphics);
}

} // namespace Pine
