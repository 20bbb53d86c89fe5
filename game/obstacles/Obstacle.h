#pragma once

#include "framework/effects/XmlEffect.h"
#include "framework/util/CountedPointer.h"
#include "game/items/LevelItem.h"

namespace Pine {

class XmlEffectAction;

// Blocks the way until a worker clears it: ground obstacles lie flat (swamp, crack, sands), piled
// ones (wood, ice, stones, res_stones) fade and shrink away over the last part of the work.
class Obstacle : public LevelItem {
  public:
    Obstacle();
    ~Obstacle() override;

    bool HitTest(int pointX, int pointY) const override;
    void DrawImage(Graphics& g, bool highlight) override;
    void Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) override;
    void Update(int elapsedMs) override;
    void FinishAction() override;
    ItemTooltip GetTooltip(bool checkState) override;

    bool IsIceWoodOrStones() const;
    bool IsGround() const { return ground; }
    bool HasRemovalEffect() const { return hasRemovalEffect; }
    XmlEffect& GetRemovalEffect() { return removalEffect; }
    int GetFadeAlpha() const { return fadeAlpha; }
    float GetFadeTime() const { return fadeTime; }

  private:
    bool ground = false;
    XmlEffect removalEffect;
    ptr::CountedPointer<XmlEffectAction> fadeAction;
    float fadeTime = 0.0f;
    int fadeAlpha = 255;
    bool hasRemovalEffect = false;
};

} // namespace Pine
