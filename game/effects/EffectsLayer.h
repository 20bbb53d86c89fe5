#pragma once

#include "framework/widgets/Widget.h"
#include "game/board/IBoardEffects.h"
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
class EffectsLayer : public Widget, public IParticleDeathListener, public IBoardEffectsLayer {
  public:
    // Where the bonus bar takes its comets.
    static constexpr float kBonusTargetX = 875.0f;
    static constexpr float kBonusTargetY = 24.0f;
    // Board points reach the screen this much lower.
    static constexpr float kBoardOffsetY = 58.0f;

    EffectsLayer();
    ~EffectsLayer() override;

    void LaunchTaskComet(const std::string& tag, float startX, float startY, float targetX,
                         float targetY) override;
    void LaunchBonusComet(int bonusKind, float startX, float startY) override;
    void LaunchTeleportComet(const std::string& tag, float startX, float startY, float targetX,
                             float targetY) override;
    // A one-shot particle effect from "res/fx/<name>.pyro" at the point; the layer keeps it.
    NPyroEffect* AddPyroEffect(const std::string& name, float x, float y) override;
    bool HoldsPyroEffect(const NPyroEffect* effect) const override;
    // The comets first, then the effects.
    void ClearEffects() override {
        comets.Clear();
        blasts.Clear();
    }

    // The owner calls it every frame: comets first, then the effects.
    void UpdateLayer(int elapsedMs) override;
    Widget& GetWidget() override { return *this; }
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
