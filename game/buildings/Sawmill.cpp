/*
 * Switches the mill between a turning saw, drawn from the template's animation while it generates,
 * and a still one, drawn from a picture fetched by name in Init. The clock runs only in the
 * generate state.
 */
#include "game/buildings/Sawmill.h"

#include "framework/app/PineAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
#include "game/board/NPlayer.h"

namespace Pine {

void Sawmill::Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) {
    Building::Init(templateMap, record);
    sawImage = GetImageByName("EP01_BUILDING_SAWMILL_SAW_STAT", true);
}

void Sawmill::Update(int elapsedMs) {
    Building::Update(elapsedMs);
    SwitchAnimationClock(IsNormalAndIn(BUILDING_STATE_GENERATE));
}

void Sawmill::DrawIdleSaw(Graphics& g) {
    // Centred on the same point as a centred animation would be; the fixed time 0 holds the saw
    // still whatever the clock does.
    if (sawImage)
        g.DrawImageAnim(sawImage, positionX + animationOffset.x - sawImage->GetCelWidth() / 2,
                        positionY + animationOffset.y - sawImage->GetCelHeight() / 2, 0);
}

void Sawmill::DrawOverlayImages(Graphics& g) {
    if (happyWorker) {
        DrawSpot(g);
        DrawIdleSaw(g);
        return;
    }
    // A ruin or a site shows no saw at all, unless the cheer above has already drawn one.
    if (status != BUILDING_STATUS_NORMAL)
        return;
    if (GetState() == BUILDING_STATE_GENERATE)
        LevelItem::DrawOverlayImages(g);
    else
        DrawIdleSaw(g);
}

void Sawmill::OnStateEnter(NState& state) {
    Building::OnStateEnter(state);
    if (state.id == BUILDING_STATE_GENERATE)
        NPlayer::GetInstance()->PlaySound("SND_B_GEN_SAWMILL");
}

} // namespace Pine
