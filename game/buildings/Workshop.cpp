/*
 * Gives the shared worker animation its workshop pictures, its sound at frame 1 and 3 to 7 work
 * repeats.
 */
#include "game/buildings/Workshop.h"

namespace Pine {

namespace {
const WorkerAnimatorBuilding::Look kWorkshopLook{"EP01_WORKER_WORKSHOP_SHARP", "SND_WORKSHOP", 1,   3, 7,
                                         "EP01_WORKER_WORKSHOP_LOOK",  true,           true};
} // namespace

Workshop::Workshop() : WorkerAnimatorBuilding(kWorkshopLook) {}

} // namespace Pine
