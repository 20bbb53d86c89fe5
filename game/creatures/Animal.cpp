/*
 * Carries a wild animal through arriving, standing to be clicked and flying off. Appear plays one
 * effect, whose end in OnCommandComplete makes the animal clickable by setting checked. Kick fills
 * the bar while Update drains it; once the bar is full enough, Update clears checked and starts a
 * short timer, whose OnGenerate calls DriveOut. The end of that second effect posts animal_gone,
 * on which the manager takes the animal off the board.
 */
#include "game/creatures/Animal.h"

#include "framework/app/PineAppBase.h"
#include "framework/effects/XmlEffectAction.h"
#include "framework/events/EventsManager.h"
#include "framework/graphics/PineImage.h"
#include "framework/util/FatalError.h"
#include "game/board/GameLookups.h"
#include "game/creatures/AnimalsManager.h"
#include "game/board/GameEventId.h"
#include "game/board/LevelBoard.h"
#include "game/board/NPlayer.h"

namespace Pine {

Animal::Animal() : appearParticles(std::make_unique<NPyroEffect>()) {
    kindCode = KindCode::kAnimal;
    appearParticles->Init("AnimalBorn", 0.0f, 0.0f);
    kickBar.vertical = true;
    // No latency and equal interval bounds: the delay before the departure is a fixed 50 ms.
    leaveTimer.Init(0, 0, kLeaveDelayMs, kLeaveDelayMs);
    leaveTimer.listener = this;
    hoverFactor = kHoverFactor;
}

Animal::~Animal() {
    leaveTimer.listener = nullptr;
}

bool Animal::HitTest(int x, int y) const {
    return checked && (BaseElement::HitTest(x, y) || InPicture(x, y));
}

bool Animal::InPicture(int x, int y) const {
    // Its picture is larger than the one cell it stands on: a click anywhere on what the player
    // sees of it reaches it.
    if (!image)
        return false;
    // Widened before the addition so that large coordinates cannot overflow int. The box leaves
    // out its far edges: with left at 100 and a cel 50 wide, x from 100 to 149 hits.
    const int64_t left = int64_t(positionX) + imageOffset.x, top = int64_t(positionY) + imageOffset.y;
    return x >= left && y >= top && x < left + image->GetCelWidth() && y < top + image->GetCelHeight();
}

void Animal::Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) {
    LevelItem::Init(templateMap, record);
    ptr::CountedPointer<AnimalsManager> manager = board ? board->GetAnimalsManager() : nullptr;
    if (!manager) {
        ShowFatalErrorAndStop("Animal::Init - AnimalsManager is not valid");
        return;
    }
    shots = manager->GetShotsCount();
    barPoint = GetAttributePoint("bar_pnt");
    kickBar.background = GetImageByName("IMG_II_ANIMAL_VER_BAR", true);
    kickBar.fill = kickBar.background;
    kickBar.backgroundRow = 0;
    kickBar.fillRow = 1;
    kickBar.value = 0.0f;
    sequence = 0;
}

void Animal::MoveAppearParticles(int elapsedMs) {
    appearParticles->x = float(hitCenterX);
    appearParticles->y = float(hitCenterY);
    appearParticles->Update(elapsedMs);
}

void Animal::Drain(int elapsedMs) {
    // At 0.12 a second, a step of 500 ms takes 0.06; the clamp keeps an unkicked bar at zero.
    kickBar.value -= kDrainPerSecond * float(elapsedMs) / 1000.0f;
    if (kickBar.value < 0.0f)
        kickBar.value = 0.0f;
}

void Animal::Update(int elapsedMs) {
    LevelItem::Update(elapsedMs);
    MoveAppearParticles(elapsedMs);
    leaveTimer.Update(elapsedMs);
    if (kickBar.value >= kLeaveFraction) {
        // Held at full and returning before Drain, the bar cannot sink below the threshold while
        // the timer runs; DriveOut empties it, which ends this branch.
        kickBar.value = 1.0f;
        checked = false;
        leaveTimer.Start();
        return;
    }
    Drain(elapsedMs);
}

void Animal::OnGenerate() {
    FinishAction();
    DriveOut();
}

void Animal::FinishAction() {
    LevelItem::FinishAction();
    checked = false;
}

ItemTooltip Animal::GetTooltip(bool) {
    ItemTooltip tooltip = LevelItem::GetTooltip(false);
    tooltip.blocked = 0;
    return tooltip;
}

void Animal::Draw(Graphics& g) {
    appearParticles->Draw(&g);
    if (checked)
        LevelItem::Draw(g);
    DrawProgressBar(g, 0.0f);
}

void Animal::DrawTopLayer(Graphics& g) {
    // Draw shows the standing animal itself, so only its bar is repeated here.
    if (checked) {
        DrawProgressBar(g, 0.0f);
        return;
    }
    // Coming or going, the animal is drawn above the other items.
    LevelItem::Draw(g);
}

void Animal::DrawProgressBar(Graphics& g, float) {
    kickBar.Draw(&g, positionX + barPoint.x, positionY + barPoint.y);
}

void Animal::RestartAppearParticles() {
    if (!appearParticles->loaded)
        appearParticles->Load();
    appearParticles->Start();
}

void Animal::Appear() {
    checked = false;
    effect.Load("animal_in");
    effect.Start();
    RestartAppearParticles();
}

void Animal::DriveOut() {
    kickBar.value = 0.0f;
    PineImage* leaving = GetImageByName(GetAttribute("image2"), true);
    // Both sizes are needed, so this runs before image is replaced. Going from a cel 60 wide to
    // one 100 wide moves the offset 20 to the left.
    if (image && leaving) {
        // Keep the picture's centre where it was.
        imageOffset.x -= (leaving->GetCelWidth() - image->GetCelWidth()) / 2;
        imageOffset.y -= (leaving->GetCelHeight() - image->GetCelHeight()) / 2;
    }
    image = leaving;
    effect.Load("animal_out");
    // Off toward the nearer side edge of the screen.
    ptr::CountedPointer<XmlEffectAction> flight = effect.GetAction("rotate_out");
    if (flight) {
        flight->SetFromValue("x", 0.0f);
        flight->SetFromValue("y", 0.0f);
        // The picture's left edge decides: at 512 or more it flies right, otherwise left.
        flight->SetToValue("x",
                           positionX + imageOffset.x >= kScreenMiddle ? kFlyOffDistance : -kFlyOffDistance);
        flight->SetToValue("y", 0.0f);
    }
    EventsManager::GetInstance()->PostEvent(ToInt(GameEventId::animal), this, 0, 0);
    PlaySoundByName("SND_ANIMAL_OUT");
    effect.Start();
}

void Animal::SetAnimSequence(int n) {
    sequence = n;
    if (image)
        image->SetAnimSequence(n);
}

void Animal::OnCommandComplete(std::string effectName, std::string completion, std::string) {
    if (completion != "stop")
        return;
    if (effectName == "animal_out")
        EventsManager::GetInstance()->PostEvent(ToInt(GameEventId::animal_gone), this, 0, 0);
    else if (effectName == "animal_in")
        checked = true;
}

void Animal::Kick() {
    // With 4 shots a kick adds 0.25: three give at most 0.75, below the 0.9 threshold, and the
    // fourth passes it if less than 0.1 has drained, which takes about 0.8 seconds.
    kickBar.value += 1.0f / float(shots);
    NPlayer::GetInstance()->PlaySound("SND_ANIMAL_KICK");
}

} // namespace Pine
