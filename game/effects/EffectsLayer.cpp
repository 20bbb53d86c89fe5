/*
 * Flies comets to a target and carries out what they deliver on landing. The public launch methods
 * share Launch and then mark the comet with its load; when the comet dies, OnParticleDied reads
 * those marks to choose the sound, the blast, the events and the change on the board. Landed
 * comets' trails and the blasts live on in a second array, together with the effects added through
 * AddPyroEffect.
 */
#include "game/effects/EffectsLayer.h"

#include "framework/app/PineAppBase.h"
#include "framework/effects/NPyroEffect.h"
#include "framework/events/EventsManager.h"
#include "framework/util/RandomGenerator.h"
#include "game/effects/ELParticle.h"
#include "game/board/GameEventId.h"
#include "game/board/LevelBoard.h"
#include "game/managers/LevelManager.h"
#include "game/board/NPlayer.h"
#include "game/items/LevelItem.h"

#include <cmath>

namespace Pine {

namespace {

constexpr float kRadiansPerDegree = 3.14159265f / 180.0f;

// Half the screen's height: comets leave towards it.
constexpr float kScreenMiddleY = 384.0f;

// The caller must pass the returned effect on to a holder: the blasts array, or a comet as its
// trail.
NPyroEffect* StartedEffect(const std::string& name, float x, float y) {
    auto* effect = new NPyroEffect();
    effect->Init(name, x, y);
    effect->Start(); // loads, zeroes its times, runs and emits
    return effect;
}

} // namespace

EffectsLayer::EffectsLayer() {
    Resize(0, 0, 1024, 768);
    mouseVisible = false;
    hasTransparencies = true;
}

EffectsLayer::~EffectsLayer() = default;

ELParticle* EffectsLayer::Launch(const char* effect, float startX, float startY, float targetX, float targetY,
                                 float wobbleAmplitude) {
    auto* comet = new ELParticle();
    NPlayer::GetInstance()->PlaySoundCycled("SND_ROCKET");
    // Only the start is moved from board to screen height, so a board y of 100 becomes 158. The
    // target is used as given and must already be a screen point.
    const float y = startY + kBoardOffsetY;
    comet->attached = StartedEffect(effect, startX, y);
    // This is what brings the landing back to OnParticleDied.
    comet->listener = this;
    comet->startX = startX;
    comet->startY = y;
    comet->targetX = targetX;
    comet->targetY = targetY;
    const float speed = RandomFloat(10, 15) * 35;
    // Screen y grows downwards, so a negative angle leaves upwards. With 90 degrees drawn, a comet
    // at y 500 starts straight up; at y 200 the sign flips and it starts straight down.
    float heading = -RandomFloat(0, 180) * kRadiansPerDegree;
    if (y < kScreenMiddleY)
        heading = -heading;
    comet->startVX = std::cos(heading) * speed;
    comet->startVY = std::sin(heading) * speed;
    comet->steering = 1500.0f;
    comet->damping = 0.98f;
    comet->wobbleAmplitude = wobbleAmplitude;
    comet->wobbleFrequency = 16.0f;
    // A random phase keeps comets launched together from wobbling in step.
    comet->wobblePhase = RandomFloat(0, 360) * kRadiansPerDegree;
    comet->Spawn();
    comets.Add(comet);
    return comet;
}

void EffectsLayer::LaunchTaskComet(const std::string& tag, float startX, float startY, float targetX,
                                   float targetY) {
    ELParticle* comet = Launch("CometTask", startX, startY, targetX, targetY, 16.0f);
    // The marks can follow Launch because they are read only when the comet dies.
    comet->isTask = true;
    comet->tag = tag;
}

void EffectsLayer::LaunchBonusComet(int bonusKind, float startX, float startY) {
    ELParticle* comet = Launch("CometBonus", startX, startY, kBonusTargetX, kBonusTargetY, 16.0f);
    comet->isBonus = true;
    comet->bonusKind = bonusKind;
    comet->image = GetImageByName("IMG_SH_BONUS", true);
    // The bonus number also picks the cel, so the picture's cels must be in the order of the bonus
    // kinds.
    comet->cel = bonusKind;
}

void EffectsLayer::LaunchTeleportComet(const std::string& tag, float startX, float startY, float targetX,
                                       float targetY) {
    ELParticle* comet = Launch("CometTeleport", startX, startY, targetX, targetY, 8.0f);
    comet->isTeleport = true;
    comet->tag = tag;
}

bool EffectsLayer::HoldsPyroEffect(const NPyroEffect* effect) const {
    return blasts.Contains(effect);
}

NPyroEffect* EffectsLayer::AddPyroEffect(const std::string& name, float x, float y) {
    NPyroEffect* effect = StartedEffect(name, x, y);
    blasts.Add(effect);
    return effect;
}

void EffectsLayer::UpdateLayer(int elapsedMs) {
    // A comet that lands during this call adds its trail and blast to blasts, which are then
    // updated in the same frame.
    comets.Update(elapsedMs);
    blasts.Update(elapsedMs);
}

void EffectsLayer::Draw(Graphics* graphics) {
    comets.Draw(graphics);
    blasts.Draw(graphics);
}

// Returns null if there is no board or level manager. The caller still posts its events then, with
// a null sender for bonus_activated.
void* EffectsLayer::ActivateBonus(int bonusKind) {
    if (!board)
        return nullptr;
    ptr::CountedPointer<LevelManager> levelManager = board->GetLevelManager();
    if (!levelManager)
        return nullptr;
    levelManager->StartBonus(bonusKind);
    return levelManager.get();
}

void EffectsLayer::ShowTeleportTarget(const std::string& tag) {
    if (!board)
        return;
    // A tag that finds no item shows nothing.
    if (ptr::CountedPointer<LevelItem> item = board->FindItemByTag(tag))
        item->SetVisible(true);
}

void EffectsLayer::OnParticleDied(Particle* particle) {
    // The cast relies on Launch being the place where this layer registers as a listener, and it
    // makes nothing but ELParticles.
    auto* comet = static_cast<ELParticle*>(particle);
    // The trail's last particles play out among the effects.
    if (auto* trail = dynamic_cast<NPyroEffect*>(comet->attached)) {
        // The comet lets go of the trail before blasts takes it, so the trail has one holder. With
        // spawning off it emits nothing new and runs out.
        comet->attached = nullptr;
        trail->spawning = false;
        blasts.Add(trail);
    }
    NPlayer* player = NPlayer::GetInstance();
    EventsManager& events = *EventsManager::GetInstance();
    const float x = comet->targetX, y = comet->targetY;
    if (comet->isBonus) {
        player->PlaySound("SND_BONUS_ON_PANEL");
        blasts.Add(StartedEffect("ExplosionBonus", x, y));
        // The bonus is started before its event is posted, so a receiver finds it already running.
        // bonus_collected follows last.
        void* levelManager = ActivateBonus(comet->bonusKind);
        events.PostEvent(ToInt(GameEventId::bonus_activated), levelManager, comet->bonusKind, 0);
        if (comet->bonusKind == 1)
            player->PlaySound("SND_BONUS_ACCELERATION");
        else if (comet->bonusKind == 2)
            player->PlaySound("SND_BONUS_CLOCK");
        events.PostEvent(ToInt(GameEventId::bonus_collected), this, 0, 0);
    } else if (comet->isTask) {
        player->PlaySound("SND_TASK_ON_PANEL");
        blasts.Add(StartedEffect("ExplosionTask", x, y));
        // The layer doesn't count the goal itself: the event carries the tag to whoever does.
        events.PostCompleteEvent(ToInt(GameEventId::task_delivered), this, comet->tag, 0);
    } else {
        // A comet with neither the bonus nor the task mark ends here, so isTeleport isn't tested.
        blasts.Add(StartedEffect("CometTeleportBoom", x, y));
        ShowTeleportTarget(comet->tag);
    }
    // Pairs with the PlaySoundCycled call made at launch.
    player->StopSoundCycled("SND_ROCKET");
}

} // namespace Pine
