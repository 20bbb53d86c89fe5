/*
 * Shows the fishing at a food building while it generates, through the worker helpers of Farm. The
 * second episode uses a net picture with its own pause frame and offset, and draws nothing but
 * that worker. Otherwise the template's animation is added on top, once per level.
 */
#include "game/buildings/Fisher.h"

#include "framework/app/PineAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
#include "game/board/LevelBoard.h"
#include "game/board/NPlayer.h"
#include "game/buildings/Farm.h"

namespace Pine {

bool Fisher::IsEpisode2() const {
    // Without a board the hut counts as one of the first episode.
    return board && board->IsEpisode2();
}

void Fisher::Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) {
    Building::Init(templateMap, record);
    // The net picture replaces whatever the template gave, so here the worker is set up even if
    // the template has no unit animation.
    if (IsEpisode2()) {
        unitAnimation = GetImageByName("EP01_WORKER_FISHER_NET", true);
        Farm::SetUpWorker(worker, unitAnimation, kNetPauseFrame);
        workerOffset = kNetOffset;
    } else if (unitAnimation) {
        Farm::SetUpWorker(worker, unitAnimation, kPauseFrame);
    }
}

// A hut built from a site, or a repaired ruin, gets its fisherman from the level it now has.
void Fisher::ApplyNextLevel() {
    Building::ApplyNextLevel();
    // Only a worker still without a picture is set up; one who has the net picture keeps it and
    // its pause frame.
    if (!worker.GetImage() && unitAnimation)
        Farm::SetUpWorker(worker, unitAnimation, kPauseFrame);
}

void Fisher::Update(int elapsedMs) {
    Building::Update(elapsedMs);
    Farm::UpdateWorker(*this, worker, elapsedMs);
}

void Fisher::DrawOverlayImages(Graphics& g) {
    if (happyWorker) {
        DrawSpot(g);
        return;
    }
    if (!IsNormalAndIn(BUILDING_STATE_GENERATE))
        return;
    worker.SetPosition(float(positionX + unitAnimationOffset.x + workerOffset.x),
                       float(positionY + unitAnimationOffset.y + workerOffset.y));
    worker.Draw(&g);
    if (IsEpisode2() || !animation)
        return;
    const int width = animation->GetCelWidth();
    const int x = positionX + animationOffset.x - width / 2;
    const int y = positionY + animationOffset.y - animation->GetCelHeight() / 2;
    // With a cel 100 wide and level 3, the copies stand 0, 45 and 90 to the right, 0, 5 and 10
    // lower, and run 0, 10 and 20 ahead in time.
    for (int i = 0; i < level; ++i)
        g.DrawImageAnim(animation, x + i * (width - kCopyOverlap), y + kCopyDrop * i,
                        animationTime + kCopyDelay * i);
}

void Fisher::OnStateEnter(NState& state) {
    Building::OnStateEnter(state);
    if (state.id == BUILDING_STATE_GENERATE)
        NPlayer::GetInstance()->PlaySound("SND_B_GEN_FISHER");
}

} // namespace Pine
