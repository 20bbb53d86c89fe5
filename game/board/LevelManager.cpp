/*
 * Searches the goals in list order and skips those already met, so a later goal sharing the tag
 * can still be returned; null means none is open.
 */
#include "game/board/LevelManager.h"

namespace Pine {

ptr::CountedPointer<LevelGoal> LevelManager::FindOpenGoal(const std::string& tag) const {
    for (const auto& goal : goals) {
        if (goal->tag != tag)
            continue;
        if (goal->target <= 1 ? !goal->done : goal->remaining > 0)
            return goal;
    }
    return ptr::CountedPointer<LevelGoal>();
}

} // namespace Pine
