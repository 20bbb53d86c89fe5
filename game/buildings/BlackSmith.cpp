/*
 * Adds flying sparks to the animated worker building: Init places the effect, the worker hooks
 * switch its spawning on and off, the update hook advances it and Draw paints it over the
 * building.
 */
#include "game/buildings/BlackSmith.h"

namespace Pine {

namespace {
const WorkerAnimatorBuilding::Look kBlackSmithLook{
    "EP01_WORKER_BLACK_SMITH_HIT", "SND_BLACKSMITH", 5, 3, 7, "EP01_WORKER_BLACK_SMITH_VIEW", true, true};
} // namespace

BlackSmith::BlackSmith() : WorkerAnimatorBuilding(kBlackSmithLook), sparks(std::make_unique<NPyroEffect>()) {}

void BlackSmith::Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) {
    WorkerAnimatorBuilding::Init(templateMap, record);
    sparks->Init("Blacksmith", float(positionX + kSparksOffset.x), float(positionY + kSparksOffset.y));
}

void BlackSmith::OnBuildingUpdated(int elapsedMs) {
    sparks->Advance(float(elapsedMs));
}

void BlackSmith::OnWorkerStarted() {
    if (sparks->IsSpawning())
        return;
    // The position is taken afresh at each start, as the building may have moved: at (100, 200)
    // the sparks fly from (163, 230).
    sparks->x = float(positionX + kSparksOffset.x);
    sparks->y = float(positionY + kSparksOffset.y);
    sparks->Start();
}

void BlackSmith::OnWorkerStopped() {
    sparks->spawning = false;
}

void BlackSmith::Draw(Graphics& g) {
    Building::Draw(g);
    sparks->Draw(&g);
}

} // namespace Pine
