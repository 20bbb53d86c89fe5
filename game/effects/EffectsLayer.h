#pragma once

#include "framework/widgets/Widget.h"
#include "game/effects/IParticleDeathListener.h"
#include "game/items/MoveableItemsArray.h"

#include <string>

namespace Pine {

class ELParticle;
class NPyroEffect;
class LevelBoard;

// A full-screen layer over the level that flies comets from the board to the panel and plays
// one-shot particle effects. A task comet flies to the goals and counts its goal on arrival, a
// bonus comet to the bonus bar and activates its bonus, a teleport comet between two stations
// and shows the item it was sent to. It takes no mouse input.
class EffectsLayer : public Widget, public IParticleDeathListener {
  public:
    // Where the bonus bar takes its comets.
    static constexpr float kBonusTargetX = 875.0f;
    static constexpr float kBonusTargetY = 24.0f;
    // Board points reach the screen this much lower.
    static constexpr float kBoardOffsetY = 58.0f;

    EffectsLayer();
    ~EffectsLayer() override;

    virtual void LaunchTaskComet(const std::string& tag, float startX, float startY, float targetX,
                                 float targetY);
    virtual void LaunchBonusComet(int bonusKind, float startX, float startY);
    virtual void LaunchTeleportComet(const std::string& tag, float startX, float startY, float targetX,
                                     float targetY);
    // A one-shot particle effect from "res/fx/<name>.pyro" at the point; the layer keeps it.
    virtual NPyroEffect* AddPyroEffect(const std::string& name, float x, float y);

    // The owner calls it every frame: comets first, then the effects.
    virtual void UpdateLayer(int elapsedMs);
    void Draw(Graphics* graphics) override;
    // A comet arrived.
    void OnParticleDied(Particle* particle) override;

    MoveableItemsArray comets;
    MoveableItemsArray blasts;
    LevelBoard* board = nullptr; // not owned

  private:
    ELParticle* Launch(const char* effect, float startX, float startY, float targetX, float targetY,
                       float wobbleAmplitude);
    // The level manager takes the bonus and restarts its time; it is the event's sender.
    void* ActivateBonus(int bonusKind);
    void ShowTeleportTarget(const std::string& tag);
};

} // namespace Pine
