/*
 * Keeps the castle's animation clock on, draws one copy of its animation per level, adds the
 * number of workers to the tooltip and plays a sound when a construction or upgrade ends. Init,
 * Update and OnStateFinished run the Building version first and then add to it.
 */
#include "game/buildings/Castle.h"

#include "framework/app/PineAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
#include "game/board/LevelBoard.h"
#include "game/board/NPlayer.h"
#include "game/workers/UnitsManager.h"

namespace Pine {

namespace {

// Zeroes the clock only when it goes from off to on, so the call in every Update does not keep
// resetting it.
void TurnCastleClockOn(LevelItem& item) {
    if (!item.clockOn) {
        item.clockOn = true;
        item.animationClock = 0;
    }
}

} // namespace

void Castle::Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) {
    Building::Init(templateMap, record);
    TurnCastleClockOn(*this);
}

void Castle::Update(int elapsedMs) {
    Building::Update(elapsedMs);
    TurnCastleClockOn(*this);
}

void Castle::DrawOverlayImages(Graphics& g) {
    if (!animation)
        return;
    const int width = animation->GetCelWidth();
    const int height = animation->GetCelHeight();
    // Copies overlap by 10 pixels: with a cel 40 high they start at 0, 30 and 60. Each is 10
    // further on in time than the one above; level 0 draws none.
    for (int i = 0; i < level; ++i)
        g.DrawImageAnim(animation, positionX + animationOffset.x - width / 2,
                        positionY + animationOffset.y - height / 2 + i * (height - 10),
                        animationTime + 10 * i);
}

void Castle::GetExtraTooltip(std::wstring& text, const std::wstring& linesColor) {
    if (!interactive)
        return;
    const ptr::CountedPointer<UnitsManager> unitsManager = board ? board->GetUnitsManager() : nullptr;
    const int count = unitsManager ? unitsManager->GetWorkerCount() : 0;
    // 1 takes the first word, 2 to 4 the second; 0, also the count without a board, and 5 or more
    // take the last.
    const char* word = count == 1                 ? "GAME_CASTLE_WORKER"
                       : count >= 2 && count <= 4 ? "GAME_CASTLE_WORKERS"
                                                  : "GAME_CASTLE_WORKERS_MANY";
    text += L"\n" + linesColor + std::to_wstring(count) + L" " + GetStringByName(word);
}

void Castle::OnStateFinished(NState& state) {
    // Read before the base handler runs, so the test below does not depend on what that handler
    // does with the state.
    const int ended = state.id;
    Building::OnStateFinished(state);
    if (ended == BUILDING_STATE_BUILD)
        NPlayer::GetInstance()->PlaySound("SND_B_NEW_UNIT");
}

} // namespace Pine
