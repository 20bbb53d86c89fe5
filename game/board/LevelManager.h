#pragma once

#include "framework/util/CountedPointer.h"
#include "game/board/BaseManager.h"
#include "game/board/LevelGoal.h"

#include <string>
#include <vector>

namespace Pine {

// Stand-in for the level manager until the level clock is built: it keeps the board, the
// level's goals and the starting values the game screen hands it, and runs no clock.
class LevelManager : public BaseManager {
  public:
    void SetGoals(const std::vector<ptr::CountedPointer<LevelGoal>>& levelGoals) { goals = levelGoals; }
    // Emptied when the level ends, with the key-delivered flag.
    void ClearGoals() {
        goals.clear();
        keyDelivered = false;
    }
    // The first goal with this tag that is still open: a single goal until it is done, a counted
    // one while some of its count remains.
    ptr::CountedPointer<LevelGoal> FindOpenGoal(const std::string& tag) const;
    bool HasOpenGoal(const std::string& tag) const { return bool(FindOpenGoal(tag)); }
    bool IsKeyDelivered() const { return keyDelivered; }

    std::vector<ptr::CountedPointer<LevelGoal>> goals;
    bool keyDelivered = false;
    // Bonus kind running (1 boots, 2 clock, 3 res_boost, 4 road_boost, 5 action_boost), 0 none.
    int activeBonus = 0;
    // The cheat that speeds the workers up.
    bool fastWorkers = false;
    int hourLength = 0;
    int totalTime = 0;
    int remainingTime = 0;
    int elapsedTime = 0;
    int bonusDuration = 0;
};

} // namespace Pine
