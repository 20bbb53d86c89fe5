/*
 * Plays a worker's random sequence of work and pause parts while a normal building stands idle,
 * and stops it in every other state. Init and ApplyNextLevel choose the pictures and build the
 * sequence, Update starts, stops and advances it, and DrawOverlayImages picks between the worker,
 * a still picture and the cheer. The Look given by the derived class sets pictures, sound and
 * repeats.
 */
#include "game/buildings/WorkerAnimatorBuilding.h"

#include "framework/app/PineAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
#include "framework/util/RandomGenerator.h"
#include "game/anim/AnimOncePart.h"

namespace Pine {

namespace {
constexpr char kAnimatorName[] = "animator";
} // namespace

WorkerAnimatorBuilding::WorkerAnimatorBuilding(const Look& kindLook)
    : animator(std::make_unique<MultiAnimObject>()), look(kindLook) {
    animator->SetName(kAnimatorName);
    animator->SetListener(this);
}

WorkerAnimatorBuilding::~WorkerAnimatorBuilding() {
    // The animator reports to this object by raw pointer, so the link is cut before the members
    // are destroyed.
    animator->SetListener(nullptr);
}

void WorkerAnimatorBuilding::Init(const TemplateMap& templateMap,
                                  const ptr::CountedPointer<ItemTemplate>& record) {
    Building::Init(templateMap, record);
    // A picture named in the look wins; an empty name falls back to the template's unit animation,
    // which may still be null for a site.
    workImage = look.workImage[0] ? GetImageByName(look.workImage, true) : unitAnimation;
    pauseImage = GetImageByName(look.pauseImage, true);
    BuildSequence();
}

// A fortress built from a site, or a repaired ruin, gets its guard from the level it now has.
void WorkerAnimatorBuilding::ApplyNextLevel() {
    Building::ApplyNextLevel();
    // Acts only once, for a look without its own work picture whose template had none at Init;
    // later levels keep the sequence.
    if (!workImage && !look.workImage[0] && unitAnimation) {
        workImage = unitAnimation;
        BuildSequence();
    }
}

void WorkerAnimatorBuilding::BuildSequence() {
    MultiAnimObject::PartPointer work(
        look.workSound[0] ? new AnimOncePart(workImage, look.workSound, look.workSoundFrame, -1)
                          : new AnimOncePart(workImage, 0));
    auto* pause = new AnimOncePart(pauseImage, 0);
    pause->SetPause(kPausePartFrame, kPausePartMs);
    MultiAnimObject::PartPointer pausePart(pause);
    animator->Reset();
    const int workRepeats = RandomInt(look.workRepeatsMin, look.workRepeatsMax);
    // The same part is added repeatedly rather than copied. Counts of 3 and 2 give work, work,
    // work, pause, pause; both are drawn anew at each rebuild.
    for (int i = 0; i < workRepeats; ++i)
        animator->AddPart(work);
    const int pauseRepeats = RandomInt(kPauseRepeatsMin, kPauseRepeatsMax);
    for (int i = 0; i < pauseRepeats; ++i)
        animator->AddPart(pausePart);
}

// The sequence loops, so only a sequence told to stop would report its end; single parts are
// not news.
void WorkerAnimatorBuilding::OnAnimPartFinished(std::string name,
                                                ptr::CountedPointer<AbstractAnimPart> part) {
    if (name == kAnimatorName && !part)
        BuildSequence();
}

void WorkerAnimatorBuilding::Update(int elapsedMs) {
    WorkerAnimatorUpdate(elapsedMs);
}

void WorkerAnimatorBuilding::WorkerAnimatorUpdate(int elapsedMs) {
    Building::Update(elapsedMs);
    OnBuildingUpdated(elapsedMs);
    // A stopped animator stays "playing" (it resumes where it was); active tells whether it runs.
    if (IsNormalAndIn(BUILDING_STATE_IDLE)) {
        if (!animator->IsActive())
            animator->Start();
        SwitchAnimationClock(true);
        // This hook and OnWorkerStopped run at every update, not just at the switch, so overrides
        // must bear repeated calls.
        OnWorkerStarted();
    } else {
        if (animator->IsActive())
            animator->Stop();
        SwitchAnimationClock(false);
        OnWorkerStopped();
    }
    // Comes last, so an animator started above already advances by this update's time.
    animator->Update(elapsedMs);
}

void WorkerAnimatorBuilding::DrawStaticPicture(Graphics& g) {
    if (animation)
        g.DrawImageCel(animation, positionX + animationOffset.x - animation->GetCelWidth() / 2,
                       positionY + animationOffset.y - animation->GetCelHeight() / 2, 0);
}

void WorkerAnimatorBuilding::DrawOverlayImages(Graphics& g) {
    const bool normalIdle = IsNormalAndIn(BUILDING_STATE_IDLE);
    // A look without cheers ignores the flag and goes on to the usual drawing.
    if (happyWorker && look.cheers) {
        DrawSpot(g);
        if (look.staticWhenCheering && normalIdle)
            DrawStaticPicture(g);
        return;
    }
    if (normalIdle) {
        animator->SetPosition(float(positionX + unitAnimationOffset.x),
                              float(positionY + unitAnimationOffset.y));
        animator->Draw(&g);
        DrawOverWorker(g);
        return;
    }
    const int state = GetState();
    // Level 0 is left out: a new site shows no still picture during its construction, while a
    // level 1 building keeps it through an upgrade.
    const bool underWorks = (state == BUILDING_STATE_BUILD || state == BUILDING_STATE_REPAIR) && level > 0;
    const bool ruinAtRest = status == BUILDING_STATUS_BROKEN &&
                            (state == BUILDING_STATE_IDLE || state == BUILDING_STATE_GENERATE);
    if (underWorks || ruinAtRest)
        DrawStaticPicture(g);
}

} // namespace Pine
