/*
 * Passes the right to produce a bonus around the level's generators, driven by events. Init
 * collects and sorts the generators, the start event copies them into the turn queue and activates
 * the front, a produced bonus takes its generator off the front, and an expired bonus activates
 * the new front. Init has to run before the start event, since the queue is filled from its list.
 */
#include "game/managers/BonusManager.h"

#include "framework/app/PineAppBase.h"
#include "framework/events/Event.h"
#include "framework/events/EventsManager.h"
#include "framework/util/FatalError.h"
#include "game/board/IBoardHost.h"
#include "game/board/GameEventId.h"
#include "game/board/LevelBoard.h"
#include "game/resources/ResGenerator.h"
#include "game/profiles/ProfileManager.h"

#include <algorithm>

namespace Pine {

namespace {

bool IsRelaxMode() {
    // Without a host or a profile manager the answer is false, so the level is treated as normal
    // mode.
    IBoardHost* game = GetBoardHost();
    ProfileManager* profiles = game ? game->GetProfileManager() : nullptr;
    return profiles && !profiles->IsNormalMode();
}

} // namespace

BonusManager::BonusManager() = default;

BonusManager::~BonusManager() = default;

void BonusManager::Init(LevelBoard* levelBoard) {
    board = levelBoard;
    generators.clear();
    turnQueue.clear();
    const bool relax = IsRelaxMode();
    bool unnumbered = false;
    for (const ptr::CountedPointer<LevelItem>& item : board->GetItems()) {
        if (!item->IsTypeAndSubtype("res_generator", "bonusgen"))
            continue;
        GeneratorPtr generator = item.dynamicCast<ResGenerator>();
        if (!generator || generator->bonusCount <= 0)
            continue;
        // Index 0 counts as not set. The test comes before the clock skip, so an unnumbered clock
        // generator is reported in the relax mode too.
        if (item->GetGameValueInt("index") == 0)
            unnumbered = true;
        // A clock bonus would stop a clock that does not run in the relax mode.
        if (relax && item->GetGameValue("resources") == "clock1")
            continue;
        generators.push_back(generator);
    }
    if (unnumbered) {
        ShowFatalErrorAndStop("One or more BonusGenerators has uninitialized field 'index'");
        return;
    }
    // The stable sort keeps generators with the same index in the order of the board's list.
    std::stable_sort(generators.begin(), generators.end(), [](const GeneratorPtr& a, const GeneratorPtr& b) {
        return a->GetGameValueInt("index") < b->GetGameValueInt("index");
    });
    EventsManager::GetInstance()->AddListener(this);
}

void BonusManager::OnEvent(Event& event) {
    switch (event.id) {
    case ToInt(GameEventId::on_start):
        turnQueue.assign(generators.begin(), generators.end());
        if (!turnQueue.empty())
            turnQueue.front()->bonusActive = true;
        break;
    case ToInt(GameEventId::bonus_generated): {
        // The generator that produced posts itself as the sender.
        for (const GeneratorPtr& generator : generators)
            if (static_cast<void*>(generator.get()) == event.sender)
                generator->bonusActive = false;
        if (turnQueue.empty() || static_cast<void*>(turnQueue.front().get()) != event.sender)
            break;
        GeneratorPtr front = turnQueue.front();
        turnQueue.pop_front();
        // With A holding 2 bonuses and B holding 1, the queue runs A B, then B A, then A, then
        // empty. A generator whose count reaches 0 is not queued again.
        --front->bonusCount;
        if (front->bonusCount > 0)
            turnQueue.push_back(front);
        break;
    }
    case ToInt(GameEventId::bonus_expired):
        if (!turnQueue.empty())
            turnQueue.front()->bonusActive = true;
        break;
    default:
        break;
    }
}

} // namespace Pine
