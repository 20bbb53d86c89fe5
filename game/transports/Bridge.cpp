/*
 * Takes a bridge from blocked to built. StartAction puts a building effect on the picture's
 * centre, and FinishAction goes through SetBuilt, which switches to the done frame and stops that
 * effect. Init uses SetBuilt too, for a bridge that is done from the start, after clearing the
 * effect pointer.
 */
#include "game/transports/Bridge.h"

#include "framework/app/PineAppBase.h"
#include "framework/effects/NPyroEffect.h"
#include "framework/graphics/PineImage.h"
#include "framework/util/Utils.h"
#include "game/board/LevelBoard.h"

namespace Pine {

Bridge::Bridge() {
    kindCode = KindCode::kBridge;
}

Bridge::~Bridge() = default;

void Bridge::SetBuilt() {
    frame = GetDoneFrame();
    // Directly: a built bridge makes no check sound.
    checked = false;
    if (!buildEffect)
        return;
    // The layer deletes effects that have run out, and a level's end clears it: only one it still
    // holds may be touched.
    if (board && board->HoldsPyroEffect(buildEffect))
        buildEffect->spawning = false;
    buildEffect = nullptr;
}

void Bridge::Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) {
    LevelItem::Init(templateMap, record);
    buildEffect = nullptr;
    if (done)
        SetBuilt();
}

void Bridge::StartAction() {
    LevelItem::StartAction();
    if (!board || !board->GetEffectsLayer())
        return;
    // Half a cel is added to the picture's corner: at x 200 with no offset, a cel 80 wide gives
    // 240.
    const int centreX = positionX + imageOffset.x + (image ? image->GetCelWidth() / 2 : 0);
    const int centreY = positionY + imageOffset.y + (image ? image->GetCelHeight() / 2 : 0);
    buildEffect = board->AddPyroEffect("BuildProgress", float(centreX), float(centreY));
}

void Bridge::FinishAction() {
    LevelItem::FinishAction();
    SetBuilt();
    NotifyTaskProgress();
}

ItemTooltip Bridge::GetTooltip(bool checkState) {
    if (!done && !interactive) {
        ItemTooltip blockedTip;
        blockedTip.text = GetStringByName("GAME_ROAD_BLOCKED");
        return blockedTip;
    }
    if ((!done && checked) || (done && !interactive))
        return LevelItem::GetTooltip(checkState);
    // Left for the empty tooltip are an unbuilt, interactive bridge that is not checked and a
    // built one that is still interactive.
    return ItemTooltip();
}

} // namespace Pine
