#include "game/buildings/Fortress.h"

namespace Pine {

namespace {
const WorkerAnimatorBuilding::Look kFortressLook{"", "", -1, 2, 5, "EP01_WORKER_FORTRESS_GUARD_STAND", false, false};
} // namespace

Fortress::Fortress() : WorkerAnimatorBuilding(kFortressLook) {}

// The guard is the animator; of the item's own overlays only the animation shows.
void Fortress::DrawOverWorker(Graphics& g) {
    PineImage* guard = unitAnimation;
    unitAnimation = nullptr;
    LevelItem::DrawOverlayImages(g);
    unitAnimation = guard;
}

} // namespace Pine
