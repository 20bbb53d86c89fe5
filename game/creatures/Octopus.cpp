/*
 * Plays the octopus as three named animations in place of the effects Animal uses. Appear starts
 * anim_show, whose end leads to the looping anim_normal; DriveOut starts anim_hide, whose end
 * empties the animation and posts animal_gone. Play sets the name by which OnAnimPartFinished
 * later chooses the next step. The bar fills and drains as in Animal, but Update drives the
 * octopus out at once, with no timer.
 */
#include "game/creatures/Octopus.h"

#include "framework/app/PineAppBase.h"
#include "framework/events/EventsManager.h"
#include "game/board/GameEventId.h"
#include "game/board/NPlayer.h"
#include "game/anim/AnimOncePart.h"
#include "game/anim/CycledAnimPart.h"
#include "game/anim/ReverseAnimOncePart.h"

namespace Pine {

namespace {
// The frame of the dive at which the splash is heard.
constexpr int kDiveSoundFrame = 5;
} // namespace

Octopus::Octopus() : animation(new MultiAnimObject()) {
    animation->Reset();
    animation->SetListener(this);
}

Octopus::~Octopus() {
    animation->SetListener(nullptr);
}

void Octopus::Play(const std::string& name, AbstractAnimPart* part) {
    animation->Reset();
    animation->SetName(name);
    animation->AddPart(MultiAnimObject::PartPointer(part));
    animation->Start();
}

void Octopus::Update(int elapsedMs) {
    LevelItem::Update(elapsedMs);
    animation->Update(elapsedMs);
    MoveAppearParticles(elapsedMs);
    animation->SetPosition(float(hitCenterX), float(hitCenterY));
    if (kickBar.value >= kLeaveFraction) {
        kickBar.value = 1.0f;
        checked = false;
        FinishAction();
        DriveOut();
        return;
    }
    Drain(elapsedMs);
}

void Octopus::Draw(Graphics& g) {
    appearParticles->Draw(&g);
    // Play brings in a fresh part, so the row is given again at each draw.
    if (const MultiAnimObject::PartPointer& part = animation->GetCurrentPart())
        part->SetRow(sequence);
    animation->SetRow(sequence);
    animation->Draw(&g);
    DrawProgressBar(g, 0.0f);
}

void Octopus::DrawTopLayer(Graphics& g) {
    // Draw shows the body whether checked or not, so only the bar is repeated here.
    if (checked)
        DrawProgressBar(g, 0.0f);
}

void Octopus::SetAnimSequence(int n) {
    sequence = n;
    // There may be no part yet: the manager calls this before Appear, and Draw applies the stored
    // row later.
    if (const MultiAnimObject::PartPointer& part = animation->GetCurrentPart())
        part->SetRow(n);
    animation->SetRow(n);
}

void Octopus::Appear() {
    RestartAppearParticles();
    Play("anim_show", new AnimOncePart(GetImageByName("EP02_OCTOPUSS_SWIM", true), 0));
}

void Octopus::DriveOut() {
    Play("anim_hide", new ReverseAnimOncePart(GetImageByName("EP02_OCTOPUSS_SWIM", true), "SND_ANIMAL_OUT",
                                              kDiveSoundFrame, -1));
    // Ends the branch in Update: a bar left at 1.0 would restart the dive on every update.
    kickBar.value = 0.0f;
    EventsManager::GetInstance()->PostEvent(ToInt(GameEventId::animal), this, 0, 0);
}

void Octopus::OnAnimPartFinished(std::string name, ptr::CountedPointer<AbstractAnimPart>) {
    if (name == "anim_show") {
        Play("anim_normal", new CycledAnimPart(GetImageByName("EP02_OCTOPUSS", true), 0));
        NPlayer::GetInstance()->PlaySound("SND_OCTOPUS_ATTACK");
    } else if (name == "anim_hide") {
        // Gone under: nothing more to draw.
        animation->Reset();
        EventsManager::GetInstance()->PostEvent(ToInt(GameEventId::animal_gone), this, 0, 0);
    }
}

} // namespace Pine
