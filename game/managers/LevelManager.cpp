/*
 * Runs the rules of a level: day clock, bonus timer, goals and score. Update advances the timers
 * and posts events as marks are crossed or time runs out. OnEvent feeds stock changes and task
 * deliveries to the goals and then calls CheckGoals, which posts completion or launches a comet
 * whose delivery comes back as another event; events it does not handle itself go to the scoring.
 * Completion sets stopped, which halts Update. Init must come before SetGoals, because it empties
 * the goals.
 */
#include "game/managers/LevelManager.h"

#include "engine/system/KMiscTools.h"
#include "framework/app/PineAppBase.h"
#include "framework/events/EventsManager.h"
#include "game/board/IBoardHost.h"
#include "game/board/GameEventId.h"
#include "game/board/ItemEvent.h"
#include "game/board/LevelBoard.h"
#include "game/board/NPlayer.h"
#include "game/resources/Resources.h"
#include "game/workers/UnitsManager.h"
#include "game/workers/UserUnit.h"
#include "game/items/ItemCast.h"
#include "game/level/KindCodes.h"
#include "game/obstacles/Gate.h"
#include "game/items/LevelItem.h"
#include "game/profiles/ProfileManager.h"

namespace Pine {

namespace {

void Post(GameEventId id, void* sender, int param1 = 0, int param2 = 0) {
    EventsManager::GetInstance()->PostEvent(ToInt(id), sender, param1, param2);
}

bool IsNormalMode() {
    IBoardHost* game = GetBoardHost();
    ProfileManager* profiles = game ? game->GetProfileManager() : nullptr;
    // Without a player the level is played as in the normal mode.
    return !profiles || profiles->IsNormalMode();
}

} // namespace

LevelManager::LevelManager() = default;
LevelManager::~LevelManager() = default;

// Clears the goals and flags of the previous level but leaves the day length, the remaining time
// and the elapsed time as they are.
void LevelManager::Init(LevelBoard* levelBoard) {
    BaseManager::Init(levelBoard);
    goals.clear();
    gameOver = false;
    stopped = false;
    keyDelivered = false;
    activeBonus = 0;
    fastWorkers = false;
    reportedNoDay = false;
    EventsManager::GetInstance()->AddListener(this);
}

// The goals are shared, not copied, so they are reset in place; otherwise progress from an earlier
// play would carry over.
void LevelManager::SetGoals(const std::vector<GoalPtr>& levelGoals) {
    goals = levelGoals;
    for (const GoalPtr& goal : goals) {
        goal->done = false;
        goal->remaining = goal->target;
        goal->cometLaunched = false;
    }
}

LevelManager::GoalPtr LevelManager::FindOpenGoal(const std::string& tag) const {
    for (const GoalPtr& goal : goals) {
        if (goal->tag != tag || goal->done)
            continue;
        // A single goal still has 1 remaining while its comet flies, so its launch flag decides; a
        // counted goal is judged by its remainder.
        if (goal->target == 1 ? !goal->cometLaunched : goal->remaining != 0)
            return goal;
    }
    return GoalPtr();
}

// Replaces a bonus that is still running, without posting bonus_expired for it.
void LevelManager::StartBonus(int bonusKind) {
    activeBonus = bonusKind;
    bonusTimeLeft = bonusDuration;
}

float LevelManager::GetBonusTimeFraction() const {
    if (bonusDuration <= 0)
        return 0.0f;
    return float(bonusTimeLeft) / float(bonusDuration);
}

void LevelManager::Update(int elapsedMs) {
    if (!board || !board->IsRunning() || stopped)
        return;
    if (hourCounter > hourLength) {
        Post(GameEventId::level_counter_reached, this);
        hourCounter = 0;
    }
    if (activeBonus != 0) {
        bonusTimeLeft -= elapsedMs;
        // Strictly below zero: a bonus with 500 ms left survives an update of exactly 500 ms. The
        // event carries the kind, so it is posted before activeBonus is cleared.
        if (bonusTimeLeft < 0) {
            Post(GameEventId::bonus_expired, this, activeBonus);
            bonusTimeLeft = 0;
            activeBonus = 0;
        }
    }
    // Playing time also counts outside the normal mode and on a level without a day length.
    if (!board->IsWaitingForIdleWorkers())
        elapsedTime += elapsedMs;
    const bool normalMode = IsNormalMode();
    if (totalTime <= 0) {
        // A level without a day length would be lost at once (0 / 0); it is played without a clock.
        if (!reportedNoDay && normalMode)
            KMiscTools::logMessage("LevelManager: the level has no leveltime_ms; the clock stays still");
        reportedNoDay = true;
        return;
    }
    // A mark fires on the update that crosses it, so the fraction is taken before and after the
    // step. With a day of 100000 ms, going from 40010 to 39990 gives 0.4001 and 0.3999, which
    // posts time_low once.
    const float before = float(remainingTime) / float(totalTime);
    // Outside the normal mode and during bonus 2 the clock stands still, so before equals after
    // and neither mark can fire.
    if (normalMode && activeBonus != 2)
        remainingTime -= elapsedMs;
    const float after = float(remainingTime) / float(totalTime);
    if (after <= kTimeLowFraction && before > kTimeLowFraction) {
        Post(GameEventId::time_low, this);
        return;
    }
    if (after <= kEveningFraction && before > kEveningFraction) {
        // Skips part of the day: of 100000 ms about 24600 remain. That lies below the evening
        // mark, so the next update does not cross it again.
        remainingTime = int(float(totalTime) * kEveningJumpFraction);
        NPlayer::GetInstance()->PlaySound("SND_EVENING");
        Post(GameEventId::evening, this);
        return;
    }
    // The flag keeps the loss from being posted again if the board goes on running.
    if (remainingTime <= 0 && !gameOver) {
        gameOver = true;
        NPlayer::GetInstance()->PlaySound("SND_GAME_OVER");
        Post(GameEventId::time_over, this);
        Post(GameEventId::level_lost, this);
        remainingTime = 0;
    }
}

// Each goal moves by one step only: a counted goal with 3 remaining needs three calls.
void LevelManager::CompleteAllGoals() {
    for (const GoalPtr& goal : goals)
        goal->Step();
    CheckGoals();
}

void LevelManager::CheckGoals() {
    GoalPtr pending;
    for (const GoalPtr& goal : goals) {
        if (goal->done)
            continue;
        // An open goal that does not track stock ends the check, so stock goals wait until the
        // others are done. Of several open stock goals the last in the list is handled first; its
        // delivery calls CheckGoals again for the one before it.
        if (!goal->tracksStock)
            return;
        pending = goal;
    }
    if (!pending) {
        // Once: later stock changes and deliveries must not end the level again.
        if (!stopped) {
            Post(GameEventId::goals_complete, this);
            stopped = true;
        }
        return;
    }
    if (pending->remaining != 0 || pending->cometLaunched || !board)
        return;
    // One comet per goal: it completes the goal when it arrives.
    pending->cometLaunched = true;
    float centreX = 0.0f;
    float centreY = 0.0f;
    board->GetMainCastleCentre(centreX, centreY);
    board->LaunchTaskComet(pending->tag, centreX, centreY, float(pending->hudX), kGoalCometY);
}

void LevelManager::OnEvent(Event& event) {
    switch (event.id) {
    case ToInt(GameEventId::resource_food):
    case ToInt(GameEventId::resource_gold):
    case ToInt(GameEventId::resource_wood):
    case ToInt(GameEventId::resource_stones):
        // Goals that do not track stock ignore this, and a goal already done stays done even if
        // its remainder rises again.
        for (const GoalPtr& goal : goals)
            goal->UpdateFromStock();
        CheckGoals();
        return;
    case ToInt(GameEventId::task_delivered):
        if (auto* delivered = dynamic_cast<CompleteEvent*>(&event)) {
            for (const GoalPtr& goal : goals)
                if (goal->tag == delivered->text) {
                    goal->Step();
                    // A stock goal whose stock fell while its comet flew is still open: the next
                    // time the stock covers it, another comet must be able to fly.
                    if (!goal->done)
                        goal->cometLaunched = false;
                    break;
                }
            CheckGoals();
        }
        return;
    case ToInt(GameEventId::township_done):
        DecorateGates();
        return;
    case ToInt(GameEventId::item_delivered): {
        ptr::CountedPointer<LevelItem> item = FindEventItem(event);
        // A worker brings the item home: the delivery is the worker's target.
        if (!item && board)
            if (ptr::CountedPointer<UnitsManager> units = board->GetUnitsManager())
                for (const auto& worker : units->GetWorkers())
                    if (worker.get() == event.sender)
                        item = worker->target;
        if (item && item->IsKind(KindCode::kKey)) {
            keyDelivered = true;
            AddScore("S_key");
        }
        return;
    }
    default:
        AddScoreForEvent(event);
        return;
    }
}

// Gives an empty pointer when the sender is not found, and an ItemEvent's item is passed on
// unchecked, so callers must test the result.
ptr::CountedPointer<LevelItem> LevelManager::FindEventItem(const Event& event) const {
    if (const auto* itemEvent = dynamic_cast<const ItemEvent*>(&event))
        return itemEvent->item;
    // Otherwise the sender, when it is one of the board's items: a sender is never dereferenced
    // before it is found there.
    if (!board || !event.sender)
        return ptr::CountedPointer<LevelItem>();
    const auto* sender = static_cast<const LevelItem*>(event.sender);
    if (ptr::CountedPointer<LevelItem> found = board->FindItem(sender))
        return found;
    for (const ptr::CountedPointer<LevelItem>& remain : board->GetRemains())
        if (remain.get() == sender)
            return remain;
    return ptr::CountedPointer<LevelItem>();
}

void LevelManager::AddScoreForEvent(Event& event) {
    switch (event.id) {
    case ToInt(GameEventId::bonus_collected):
        AddScore("S_bonus");
        break;
    case ToInt(GameEventId::obstacle_hacked):
        if (ptr::CountedPointer<LevelItem> obstacle = FindEventItem(event)) {
            if (obstacle->IsSubtype("stones"))
                AddScore("S_obstacle_stones");
            else if (obstacle->IsSubtype("ice"))
                AddScore("S_obstacle_ice");
        }
        break;
    case ToInt(GameEventId::obstacle_wood_cleared):
        AddScore("S_obstacle_wood");
        break;
    case ToInt(GameEventId::bridge_built):
        AddScore("S_bridge");
        break;
    case ToInt(GameEventId::building_repaired):
        AddScore("S_building_repair");
        break;
    case ToInt(GameEventId::building_built): {
        static const char* const kByClass[] = {"S_building_game",  "S_building_fortress", "S_building_house",
                                               "S_building_fence", "S_bulding_upgrade",   "S_ladder"};
        // param1 counts from 1 and the table from 0: 1 scores S_building_game and 6 scores
        // S_ladder. Numbers outside 1 to 6 score nothing and must not reach the table.
        if (event.param1 >= 1 && event.param1 <= 6)
            AddScore(kByClass[event.param1 - 1]);
        break;
    }
    case ToInt(GameEventId::obstacle_dug):
        if (ptr::CountedPointer<LevelItem> obstacle = FindEventItem(event)) {
            if (obstacle->IsSubtype("swamp"))
                AddScore("S_obstacle_swamp");
            else if (obstacle->IsSubtype("crack"))
                AddScore("S_obstacle_crack");
            else if (obstacle->IsSubtype("sands"))
                AddScore("S_obstacle_sands");
        }
        break;
    case ToInt(GameEventId::rope_built):
        AddScore("S_rope");
        break;
    case ToInt(GameEventId::teleport_unlocked):
        AddScore("S_teleport_unlock");
        break;
    case ToInt(GameEventId::road_segment_complete):
        AddScore("S_road");
        break;
    case ToInt(GameEventId::task_progress):
        if (ptr::CountedPointer<LevelItem> item = FindEventItem(event)) {
            // Only items that report the name LevelItem score here; for others the break leaves
            // the whole switch.
            if (item->GetName() != "LevelItem")
                break;
            if (item->IsSubtype("idol"))
                AddScore("S_altar");
            else if (item->IsSubtype("barbarian"))
                AddScore("S_barbarian");
            else if (item->IsKind(KindCode::kArtefakt))
                AddScore("S_artefact");
        }
        break;
    case ToInt(GameEventId::animal):
        AddScore("S_animal");
        break;
    default:
        break;
    }
}

// The points are a global looked up by name. A valley board scores nothing, while a missing board
// does not prevent scoring.
void LevelManager::AddScore(const char* globalName) {
    if (!gApp || (board && board->IsValley()))
        return;
    Resources::GetInstance()->score += gApp->GetGlobalInt(globalName);
}

// Opens the board's gates once a township goal is done. The subtype picks the candidates, and the
// cast is tested too, so an item of another class is passed over.
void LevelManager::DecorateGates() {
    if (!board)
        return;
    for (const ptr::CountedPointer<LevelItem>& item : board->GetItems())
        if (item->IsSubtypeIn({"gate_l", "gate_r"}))
            if (Gate* gate = ItemCast<Gate>(item))
                gate->Open();
}

} // namespace Pine
