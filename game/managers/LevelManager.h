#pragma once

#include "framework/util/CountedPointer.h"
#include "game/managers/BaseManager.h"
#include "game/level/LevelGoal.h"

#include <string>
#include <vector>

namespace Pine {

class LevelItem;

// Decides how a level ends: runs the level clock with its time-low and evening marks and the
// time-over loss, keeps the level's goals and declares them complete, times the active bonus and
// turns the level's events into score. It never ends the level itself: the board reacts to the
// events it posts.
class LevelManager : public BaseManager {
  public:
    using GoalPtr = ptr::CountedPointer<LevelGoal>;

    // Fractions of the day left at which the clock posts its marks.
    static constexpr float kTimeLowFraction = 0.4f;
    static constexpr float kEveningFraction = 0.2694f;
    // Where the clock jumps to at evening, as a fraction of the day.
    static constexpr float kEveningJumpFraction = 0.246f;
    // The y of the goals list that task comets fly to.
    static constexpr float kGoalCometY = 10.0f;

    LevelManager();
    ~LevelManager() override;

    std::string GetName() const override { return "LevelManager"; }
    void Init(LevelBoard* levelBoard) override;
    void Update(int elapsedMs) override;
    void OnEvent(Event& event) override;

    // Takes the level record's goals (shared) and opens each of them.
    void SetGoals(const std::vector<GoalPtr>& levelGoals);
    // Emptied when the level ends, with the key-delivered flag.
    void ClearGoals() {
        goals.clear();
        keyDelivered = false;
    }
    // The first goal with this tag that is still open: a single goal until its comet is on its
    // way, a counted one while some of its count remains.
    GoalPtr FindOpenGoal(const std::string& tag) const;
    bool HasOpenGoal(const std::string& tag) const { return bool(FindOpenGoal(tag)); }
    bool IsKeyDelivered() const { return keyDelivered; }
    // One step on every goal, then the completion check (a cheat key).
    void CompleteAllGoals();
    // Posts the completion once every goal is done, or sends the pending stock goal's comet.
    void CheckGoals();
    // The bonus of this kind runs from its full duration.
    void StartBonus(int bonusKind);
    // Bonus time left over its duration, 0 without a duration.
    float GetBonusTimeFraction() const;
    bool IsStopped() const { return stopped; }
    bool IsGameOver() const { return gameOver; }

    std::vector<GoalPtr> goals;
    bool keyDelivered = false;
    // Bonus kind running (1 boots, 2 clock, 3 res_boost, 4 road_boost, 5 action_boost), 0 none.
    int activeBonus = 0;
    // The cheat that speeds the workers up.
    bool fastWorkers = false;
    int hourLength = 1;
    // Compared with the hour length; nothing advances it.
    int hourCounter = 0;
    int bonusDuration = 0;
    int bonusTimeLeft = 0;
    // The whole day, what is left of it and the time played, in ms.
    int totalTime = 0;
    int remainingTime = 0;
    int elapsedTime = 0;

  private:
    void AddScore(const char* globalName);
    void AddScoreForEvent(Event& event);
    // The board's item that posted or carries the event, or none.
    ptr::CountedPointer<LevelItem> FindEventItem(const Event& event) const;
    void DecorateGates();

    bool gameOver = false;
    bool stopped = false;
    // The missing day length was reported once for this level.
    bool reportedNoDay = false;
};

} // namespace Pine
