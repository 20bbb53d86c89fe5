/*
 * Ties the farm's worker and its animation clock to the generate state: each update turns both on
 * or off together, and drawing shows the worker in that state only. A cheering worker replaces
 * that picture with the spot. The two static helpers take the building and the worker as
 * arguments, so they need nothing from Farm itself.
 */
#include "game/buildings/Farm.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
#include "game/board/NPlayer.h"

namespace Pine {

void Farm::SetUpWorker(AnimObject& worker, PineImage* picture, int pauseFrame) {
    worker.SetImage(picture, 0);
    worker.SetPause(pauseFrame, kWorkerPauseMs, kWorkerPauseElapsedMs);
}

void Farm::UpdateWorker(Building& building, AnimObject& worker, int elapsedMs) {
    const bool working = building.IsNormalAndIn(BUILDING_STATE_GENERATE);
    // The state is read after Building::Update has run, so the worker follows the state the
    // building has at the end of it.
    worker.SetPlaying(working);
    building.SwitchAnimationClock(working);
    worker.Update(elapsedMs);
}

void Farm::Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) {
    Building::Init(templateMap, record);
    if (unitAnimation)
        SetUpWorker(worker, unitAnimation, 0);
}

// A farm built from a site, or a repaired ruin, gets its worker from the level it now has.
void Farm::ApplyNextLevel() {
    Building::ApplyNextLevel();
    // A worker who already has a picture keeps it, and his place in the animation, through later
    // levels.
    if (!worker.GetImage() && unitAnimation)
        SetUpWorker(worker, unitAnimation, 0);
}

void Farm::Update(int elapsedMs) {
    Building::Update(elapsedMs);
    UpdateWorker(*this, worker, elapsedMs);
}

void Farm::DrawOverlayImages(Graphics& g) {
    auto drawAnimation = [&] {
        if (animation)
            g.DrawImageAnim(animation, positionX + animationOffset.x - animation->GetCelWidth() / 2,
                            positionY + animationOffset.y - animation->GetCelHeight() / 2, animationTime);
    };
    // Tested before the state, so the cheer shows in any state, with the animation drawn over the
    // spot.
    if (happyWorker) {
        DrawSpot(g);
        drawAnimation();
        return;
    }
    if (!IsNormalAndIn(BUILDING_STATE_GENERATE))
        return;
    // Set anew at each draw, so the worker follows the building's position and the current
    // template's offset.
    worker.SetPosition(float(positionX + unitAnimationOffset.x), float(positionY + unitAnimationOffset.y));
    worker.Draw(&g);
    drawAnimation();
}

void Farm::OnStateEnter(NState& state) {
    Building::OnStateEnter(state);
    if (state.id == BUILDING_STATE_GENERATE)
        NPlayer::GetInstance()->PlaySound("SND_B_GEN_FARM");
}

} // namespace Pine
