/*
 * Runs the barbarian as a chain of animation sequences, each started from the end of the one
 * before. Idling restarts itself whenever a whole sequence ends; finished work replaces it with a
 * single named part, and the end of that part finishes the action and takes the item off the
 * board. Time reaches the chain only through Update.
 */
#include "game/obstacles/Guard.h"

#include "framework/app/PineAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/util/GraphicsStateGuard.h"
#include "framework/util/RandomGenerator.h"
#include "game/board/GameLookups.h"
#include "game/board/LevelBoard.h"
#include "game/anim/AnimOncePart.h"
#include "game/anim/AnimOnceToFadePart.h"

namespace Pine {

namespace {
constexpr char kLastPartName[] = "barbarian_last_anim";
} // namespace

Guard::Guard() : animation(std::make_unique<MultiAnimObject>()) {
    specialKind = SpecialKind::kBarbarian;
}

Guard::~Guard() {
    // The animation is destroyed after this body, so it must not be left with a listener that is
    // going away.
    animation->SetListener(nullptr);
}

void Guard::Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) {
    // The base comes first, as the position and the idle parts below depend on the item's picture
    // and subtype.
    IdolGuard::Init(templateMap, record);
    animating = true;
    animation->SetPosition(float(GetImageCenterX()), float(GetImageCenterY()));
    StartIdleSequence();
    animation->SetListener(this);
}

void Guard::StartIdleSequence() {
    if (subtype != "barbarian")
        return;
    MultiAnimObject::PartPointer own(new AnimOncePart(image, frameSequence));
    animation->Reset();
    const int repeats = RandomInt(kMinIdleRepeats, kMaxIdleRepeats);
    // The same counted part is added again and again. A draw of 10 with an idle picture gives 11
    // entries: ten rounds of the usual frames, then one of the first idle picture.
    for (int i = 0; i < repeats; ++i)
        animation->AddPart(own);
    if (!idleImages.empty())
        animation->AddPart(MultiAnimObject::PartPointer(new AnimOncePart(idleImages.front(), frameSequence)));
    animation->Start();
}

void Guard::Update(int elapsedMs) {
    LevelItem::Update(elapsedMs);
    if (animating)
        animation->Update(elapsedMs);
}

void Guard::FinishAction() {
    // Paying a barbarian frees no cell and lifts no fog.
    FinishItemAction();
}

void Guard::OnWorkDone() {
    IdolGuard::OnWorkDone();
    if (subtype != "barbarian")
        return;
    PlaySoundByName("SND_BARBARIAN");
    // Drops the idle parts still waiting, so the departure starts at once.
    animation->Reset();
    MultiAnimObject::PartPointer last(
        new AnimOnceToFadePart(GetImageByName("EP01_VIKING_GO", true), frameSequence));
    last->SetName(kLastPartName);
    animation->AddPart(last);
    animation->Start();
}

void Guard::OnAnimPartFinished(std::string, ptr::CountedPointer<AbstractAnimPart> part) {
    // A null part marks the end of the whole sequence; the idle one is then built anew with
    // another random length.
    if (!part) {
        StartIdleSequence();
        return;
    }
    if (subtype == "barbarian" && part->GetName() == kLastPartName) {
        FinishAction();
        // The removal is queued because this call comes while the item's own animation is still at
        // work.
        if (board)
            board->QueueItemRemove(this);
    }
}

void Guard::Draw(Graphics& g) {
    if (!image)
        return;
    g.PushState();
    GraphicsStateGuard guard(&g);
    // Taken afresh for each frame, so a change of tint shows in the middle of a sequence.
    animation->SetColor(GetTint(true));
    animation->Draw(&g);
}

} // namespace Pine
