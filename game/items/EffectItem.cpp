/*
 * Counts time up to a randomly drawn interval, then bursts and draws the next one.
 * StartItemParticle restarts the clock itself, so a burst triggered from elsewhere also postpones
 * the next timed one.
 */
#include "game/items/EffectItem.h"

#include "framework/util/RandomGenerator.h"
#include "game/board/LevelBoard.h"
#include "game/board/NPlayer.h"

#include <algorithm>

namespace Pine {

EffectItem::EffectItem() {
    kindCode = KindCode::kEffectItem;
}

EffectItem::~EffectItem() = default;

void EffectItem::Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) {
    LevelItem::Init(templateMap, record);
    elapsed = 0;
    minimumInterval = GetGameValueInt("effect_gen_time_min");
    // A maximum below the minimum would leave the draw no range.
    maximumInterval = std::max(minimumInterval, GetGameValueInt("effect_gen_time_max"));
    nextInterval = RandomInt(minimumInterval, maximumInterval);
}

void EffectItem::Update(int elapsedMs) {
    LevelItem::Update(elapsedMs);
    elapsed += elapsedMs;
    if (elapsed >= nextInterval)
        StartItemParticle();
}

void EffectItem::StartItemParticle() {
    // Time past the interval is dropped, and one update makes at most one timed burst, however
    // long it was.
    elapsed = 0;
    nextInterval = RandomInt(minimumInterval, maximumInterval);
    if (board && board->GetEffectsLayer())
        board->AddPyroEffect("GeyserCave", float(positionX + imageOffset.x),
                             float(positionY + imageOffset.y));
    // The sound does not depend on the board: it is played even when no effect could be added.
    NPlayer::GetInstance()->PlaySound("SND_GEYSER");
}

} // namespace Pine
