/*
 * Holds the level's managers in fixed slots and passes update and draw calls to them, with a
 * separate update call for each phase of the level.
 */
#include "game/managers/ManagerSet.h"

namespace Pine {

void ManagerSet::Set(enManager slot, ptr::CountedPointer<BaseManager> manager) {
    managers[slot] = std::move(manager);
}

const ptr::CountedPointer<BaseManager>& ManagerSet::Get(enManager slot) const {
    return managers[slot];
}

void ManagerSet::Clear() {
    // Runs against the creation order, so a manager is released from its slot before those created
    // earlier.
    for (int slot = MANAGER_COUNT - 1; slot >= 0; --slot)
        managers[slot].reset();
}

void ManagerSet::UpdateAmbient(int elapsedMs) {
    managers[MANAGER_FISH]->Update(elapsedMs);
    // The only slot tested here, since a valley field leaves it empty.
    if (managers[MANAGER_ANIMALS])
        managers[MANAGER_ANIMALS]->Update(elapsedMs);
}

void ManagerSet::UpdateRunning(int elapsedMs) {
    // The array sets the order, which differs from the slot numbers; a new manager is updated here
    // only if it is added.
    static const enManager order[] = {MANAGER_INTERACTION, MANAGER_BUILDINGS, MANAGER_UNITS,
                                      MANAGER_LEVEL,       MANAGER_RESOURCES, MANAGER_TUTORIALS,
                                      MANAGER_HELP,        MANAGER_BONUS,     MANAGER_BROKE};
    for (enManager slot : order)
        managers[slot]->Update(elapsedMs);
}

void ManagerSet::UpdateWon(int elapsedMs) {
    managers[MANAGER_UNITS]->Update(elapsedMs);
}

void ManagerSet::DrawUnderItems(Graphics* graphics) {
    managers[MANAGER_FISH]->Draw(graphics);
}

void ManagerSet::DrawOverBoard(Graphics* graphics) {
    managers[MANAGER_BIRD]->Draw(graphics);
    managers[MANAGER_HELP]->Draw(graphics);
    managers[MANAGER_TUTORIALS]->Draw(graphics);
}

} // namespace Pine
