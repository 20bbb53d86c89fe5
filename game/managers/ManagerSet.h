#pragma once

#include "framework/util/CountedPointer.h"
#include "game/managers/BaseManager.h"

namespace Pine {

class Graphics;

// The level's managers in their creation order.
enum enManager {
    MANAGER_ANIMALS = 0, // not on the valley field
    MANAGER_INTERACTION,
    MANAGER_BONUS,
    MANAGER_BUILDINGS,
    MANAGER_UNITS,
    MANAGER_LEVEL,
    MANAGER_RESOURCES,
    MANAGER_HELP,
    MANAGER_TUTORIALS,
    MANAGER_BROKE,
    MANAGER_FISH,
    MANAGER_BIRD,
    MANAGER_COUNT
};

// The board's slots for its managers and the orders in which they are updated and drawn. The
// board creates each manager and sets it up itself (most through Init, the tutorials and
// breakdowns through their own level loading). Calls on an empty slot throw
// ptr::NullPointerException, except for the animals, which a valley field does without.
class ManagerSet {
  public:
    ManagerSet() = default;
    ManagerSet(const ManagerSet&) = delete;
    ManagerSet& operator=(const ManagerSet&) = delete;

    void Set(enManager slot, ptr::CountedPointer<BaseManager> manager);
    const ptr::CountedPointer<BaseManager>& Get(enManager slot) const;
    // A counted copy as the manager's own class; the slot must hold that class.
    template <typename Manager> ptr::CountedPointer<Manager> GetAs(enManager slot) const {
        return Get(slot).template staticCast<Manager>();
    }
    // Releases the managers, the last created first.
    void Clear();

    // Every update that is not paused, before the level starts as well: fish, then animals.
    void UpdateAmbient(int elapsedMs);
    // While the level runs: interaction, buildings, units, level, resources, tutorials, help,
    // bonus and breakdowns.
    void UpdateRunning(int elapsedMs);
    // After the level is won only the workers go on.
    void UpdateWon(int elapsedMs);
    // Under the items.
    void DrawUnderItems(Graphics* graphics);
    // Over the board: birds, help, tutorials.
    void DrawOverBoard(Graphics* graphics);

  private:
    ptr::CountedPointer<BaseManager> managers[MANAGER_COUNT];
};

} // namespace Pine
