/*
 * Runs the timed production of items on one cell. Init reads the intervals, names and weights from
 * the template, and Update carries the generator through its start latency and then counts up to a
 * random period, at whose end it calls Generate. A plain generator queues a new item on the board,
 * while a bush marks itself as holding and stops counting until FinishAction clears that state. A
 * countdown of zero is the shared signal that Update must draw a new period. Derived helpers
 * override Generate and use CanHelpNow and GiveHelp in its place.
 */
#include "game/resources/ResGenerator.h"

#include "framework/events/EventsManager.h"
#include "framework/util/FatalError.h"
#include "framework/util/RandomGenerator.h"
#include "game/board/GameEventId.h"
#include "game/board/LevelBoard.h"
#include "game/board/NPlayer.h"
#include "game/resources/Resources.h"
#include "game/workers/UnitsManager.h"
#include "game/level/LevelCell.h"

#include <cstdlib>

namespace Pine {

namespace {

constexpr float kGeneratorPi = 3.1415927f;
const char kListMismatch[] = "\"resources\" and \"probabilities\" MUST have same elements count";

// The pieces between ','; empty ones dropped.
std::vector<std::string> SplitNames(const std::string& text) {
    std::vector<std::string> names;
    size_t start = 0;
    // When no comma is left, end becomes the text's size and start moves one past it, which ends
    // the loop. "a,,b" gives a and b.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            names.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

// A number at the start of the text and after every ',', read as atoi reads (0 when none).
std::vector<int> ReadWeights(const std::string& text) {
    // Unlike the name list, an empty piece keeps its place as a 0: "10,,5" gives 10, 0, 5. Such a
    // gap therefore makes the two lists differ in length.
    std::vector<int> weights;
    if (text.empty())
        return weights;
    size_t start = 0;
    while (true) {
        weights.push_back(std::atoi(text.c_str() + start));
        const size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return weights;
}

} // namespace

ResGenerator::ResGenerator() {
    kindCode = KindCode::kResGenerator;
}

ResGenerator::~ResGenerator() = default;

void ResGenerator::Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) {
    LevelItem::Init(templateMap, record);
    bonusCount = GetGameValueInt("bonus_count");
    intervalMinimum = GetGameValueInt("gen_time_min_ms");
    // A maximum below the minimum is raised to it, so the range handed to RandomInt is never
    // reversed.
    intervalMaximum = std::max(intervalMinimum, GetGameValueInt("gen_time_max_ms"));
    resources = SplitNames(GetGameValue("resources"));
    probabilities = ReadWeights(GetGameValue("probabilities"));
    if (resources.size() != probabilities.size()) {
        ShowFatalErrorAndStop(kListMismatch);
        // Should the program go on, only whole pairs are kept.
        const size_t pairs = std::min(resources.size(), probabilities.size());
        resources.resize(pairs);
        probabilities.resize(pairs);
    }
    const int latencyMinimum = GetGameValueInt("start_latency_min");
    const int latencyMaximum = GetGameValueInt("start_latency_max");
    startLatency =
        latencyMaximum > latencyMinimum ? RandomInt(latencyMinimum, latencyMaximum) : latencyMinimum;
    latencyElapsed = 0;
    started = startLatency <= kImmediateLatencyMs;
    chooser.Set(probabilities, resources, std::string());
    // Starting with a full countdown makes the first production due at the first counting Update
    // instead of a whole period later, unless something below or in Update sets it to zero.
    period = countdown = RandomInt(intervalMinimum, intervalMaximum);
    holding = false;
    visible = false;
    bush = IsSubtype("bush");
    bonusGenerator = IsSubtype("bonusgen");
    if (bush) {
        visible = true;
        shownOnce = false;
        swayEnabled = true;
        swayHeight = kBushSwayHeight;
        skew = RandomFloat(0.0f, 5.0f);
        swayMaximum = kBushSwayMaximum;
        // A draw of 0 gives a speed of about 3.14, and the ends of the range give about 2.64 and
        // 3.64; varied speeds and skews keep neighbouring bushes from swaying in step.
        riseSpeed = skewSpeed = (RandomFloat(-1.0f, 1.0f) + 2.0f * kGeneratorPi) / 2.0f;
        fallSpeed = riseSpeed / 2.0f;
    }
    // This comes last because Generate relies on the fields set above. The call is virtual, so a
    // derived generator runs its own version here.
    if (bonusGenerator)
        countdown = 0;
    else if (started)
        Generate(true);
}

void ResGenerator::Update(int elapsedMs) {
    LevelItem::Update(elapsedMs);
    if (!interactive && !(bush && board && board->IsValley()))
        return;
    // A bonus generator that is switched off stands still entirely: neither its latency nor its
    // countdown advances.
    if (bonusGenerator && !bonusActive)
        return;
    // The update that completes the latency only sets the flag; counting begins with the next one.
    if (!started) {
        latencyElapsed += elapsedMs;
        if (latencyElapsed >= startLatency)
            started = true;
        return;
    }
    if (bush && holding) {
        countdown = 0;
        return;
    }
    // A blocked cell holds the countdown at zero, so once it is free again a newly drawn period
    // has to pass in full.
    if (!bush && interactive && !IsOwnCellFree()) {
        countdown = 0;
        return;
    }
    if (countdown == 0)
        period = RandomInt(intervalMinimum, intervalMaximum);
    countdown += elapsedMs;
    // If Generate refuses because a unit stands on the cell, the countdown stays at or above the
    // period and the next update tries again.
    if (countdown >= period)
        Generate(false);
}

bool ResGenerator::IsOwnCellFree() const {
    return board && board->IsCellKind(cellRow, cellColumn, LevelCell::KIND_FREE);
}

bool ResGenerator::IsOwnCellFreeOfUnits() const {
    return board && board->IsCellFreeOfUnits(cellRow, cellColumn);
}

bool ResGenerator::IsLevelWon() const {
    return board && board->levelWon;
}

bool ResGenerator::CanHelpNow() const {
    // While the level's items are still being placed there are no workers, no castle and no stock
    // to judge by: the first update decides instead.
    if (!board || !board->GetUnitsManager() || !Resources::GetInstance())
        return false;
    return !IsLevelWon() && IsOwnCellFree() && started && IsOwnCellFreeOfUnits();
}

// Call this only after CanHelpNow has returned true, since the board is used without a check. Both
// gives and workingGives of the pile are replaced, so the amounts of its own template do not
// count.
void ResGenerator::GiveHelp(int ResourceAmounts::*own) {
    countdown = 0;
    NPlayer::GetInstance()->PlaySound("SND_RES_GENERATED");
    ptr::CountedPointer<LevelItem> pile = SpawnItem();
    // Only a pile can carry the help; a level naming anything else gets nothing here.
    if (!pile || !pile->IsKind(KindCode::kResource))
        return;
    // SetCell takes the column first, while the board's cell queries take the row first.
    pile->SetCell(cellColumn, cellRow);
    ResourceAmounts amounts;
    amounts.*own = workingGives.*own;
    pile->gives = amounts;
    pile->workingGives = amounts;
    board->QueueItemAdd(pile);
    pile->PlayAppearEffect();
}

ptr::CountedPointer<LevelItem> ResGenerator::SpawnItem() {
    return board->CreateLevelItem(chooser.Get());
}

// Forced production skips only the test for units on the cell; the cell must still be free and the
// start latency over.
void ResGenerator::Generate(bool forced) {
    if (IsLevelWon() && interactive)
        return;
    if (bush) {
        if (!started)
            return;
        ++frame;
        countdown = 0;
        SetChecked(true);
        done = false;
        holding = true;
        // A bush that is ready from the level's start makes its first produce silently; later
        // ones, and the first after a real latency, play the sound and blink.
        if (shownOnce || startLatency > kImmediateLatencyMs) {
            NPlayer::GetInstance()->PlaySound("SND_BUSH_RES_GENERATED");
            RestartBlink();
            if (!interactive)
                EventsManager::GetInstance()->PostEvent(ToInt(GameEventId::res_generator_produced), this, 0,
                                                        0);
        }
        shownOnce = true;
        return;
    }
    if (!board || !IsOwnCellFree() || !started || (!forced && !IsOwnCellFreeOfUnits()) || !interactive)
        return;
    // Reset before the item is made, so a failed creation waits for a new period instead of being
    // retried at each update.
    countdown = 0;
    ptr::CountedPointer<LevelItem> item = SpawnItem();
    if (!item)
        return;
    if (board->IsCellFogged(cellRow, cellColumn))
        item->hidden = true;
    item->SetCell(cellColumn, cellRow);
    board->QueueItemAdd(item);
    if (shaded)
        item->shaded = true;
    item->PlayAppearEffect();
    item->StartItemParticle();
    if (bonusGenerator) {
        NPlayer::GetInstance()->PlaySound("SND_BONUS_RES_GENERATED");
        EventsManager::GetInstance()->PostTagEvent(ToInt(GameEventId::bonus_generated), this, item->GetTag(),
                                                   0);
    } else if (!forced) {
        NPlayer::GetInstance()->PlaySound("SND_RES_GENERATED");
    }
}

void ResGenerator::FinishAction() {
    LevelItem::FinishAction();
    // Without this guard a second call would step the frame back again, although Generate had
    // advanced it only once.
    if (!holding)
        return;
    frame = std::max(0, frame - 1);
    SetChecked(false);
    holding = false;
}

ItemTooltip ResGenerator::GetTooltip(bool checkState) {
    if (holding && checked)
        return LevelItem::GetTooltip(checkState);
    return ItemTooltip();
}

} // namespace Pine
