#pragma once

#include "framework/effects/NPyroEffect.h"
#include "framework/events/NGenerateTimer.h"
#include "game/creatures/SimpleProgressBar.h"
#include "game/items/LevelItem.h"

#include <memory>
#include <string>

namespace Pine {

// A wild animal the animals manager puts on the board now and then. While it stands on the map
// (checked) it blocks the player's orders; every click kicks it, filling its bar by one share of
// the level's shot count while the bar drains; at 0.9 it leaves with its own animation.
class Animal : public LevelItem, public IGenerateListener {
  public:
    static constexpr float kLeaveFraction = 0.9f;
    static constexpr float kDrainPerSecond = 0.12f;
    static constexpr int kLeaveDelayMs = 50;
    static constexpr float kHoverFactor = 0.33f;
    // Half the screen and how far off it the animal flies.
    static constexpr int kScreenMiddle = 512;
    static constexpr float kFlyOffDistance = 1224.0f;

    Animal();
    ~Animal() override;

    std::pair<int, int> GetDepthCell() const override { return {cellRow, cellColumn}; }
    // While it blocks the workers it stands over the buildings around it, wherever the level put
    // them, so the player can see it and click it.
    bool IsOverItem() const override { return checked || LevelItem::IsOverItem(); }
    bool HitTest(int x, int y) const override;
    void Draw(Graphics& g) override;
    void DrawTopLayer(Graphics& g) override;
    bool IsAccessible() const override { return true; }
    void DrawProgressBar(Graphics& g, float fraction) override;
    void Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) override;
    void Update(int elapsedMs) override;
    void FinishAction() override;
    ItemTooltip GetTooltip(bool checkState) override;
    virtual void Appear();
    virtual void DriveOut();
    virtual void SetAnimSequence(int n);

    void OnCommandComplete(std::string effectName, std::string completion, std::string actionId) override;
    void OnGenerate() override;

    // One click of the player.
    void Kick();

    float GetFraction() const { return kickBar.value; }
    void SetFraction(float value) { kickBar.value = value; }
    int GetShots() const { return shots; }
    int GetSequence() const { return sequence; }
    const Point& GetBarPoint() const { return barPoint; }
    NPyroEffect& GetAppearParticles() { return *appearParticles; }
    const NGenerateTimer& GetLeaveTimer() const { return leaveTimer; }

  protected:
    // The point lies on the picture as Draw shows it.
    bool InPicture(int x, int y) const;
    // Shared by the animal and the octopus: the fraction drains by the elapsed time.
    void Drain(int elapsedMs);
    void RestartAppearParticles();
    void MoveAppearParticles(int elapsedMs);

    std::unique_ptr<NPyroEffect> appearParticles;
    int shots = 0;
    SimpleProgressBar kickBar;
    Point barPoint;
    int sequence = 0;
    NGenerateTimer leaveTimer;
};

} // namespace Pine
