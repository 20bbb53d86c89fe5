#pragma once

#include "framework/effects/XmlEffect.h"
#include "framework/util/CountedPointer.h"
#include "game/items/LevelItem.h"

#include <array>

namespace Pine {

class XmlEffectAction;

// A corner of the tree's picture on the board.
struct TreeCorner {
    float x = 0.0f;
    float y = 0.0f;
};

// A tree a worker fells: it sways while it stands, and over the last part of the work it tips
// over about a point near its foot and fades, the stump showing beneath.
class Tree : public LevelItem {
  public:
    static constexpr float kSwayHeight = 88.0f;

    Tree();
    ~Tree() override;

    void DrawSkewedImage(Graphics& g, PineImage* picture, float x, float y, int cel, float skewValue,
                         bool shadedPass) override;
    void Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) override;
    void Update(int elapsedMs) override;
    void FinishAction() override;
    void OnCommandComplete(std::string effectName, std::string completion, std::string actionId) override;

    // The worker sets it when the work starts: its direction is 0 to 3.
    void SetFallToOtherSide(bool otherSide) { fallToOtherSide = otherSide; }
    bool FallsToOtherSide() const { return fallToOtherSide; }
    XmlEffect& GetFallEffect() { return fallEffect; }
    float GetFadeTime() const { return fadeTime; }
    int GetFadeAlpha() const { return fadeAlpha; }

    // The corners turned by the angle in degrees about the pivot; negated unless the tree falls
    // to the other side.
    static std::array<TreeCorner, 4> RotateCorners(const std::array<TreeCorner, 4>& corners, float pivotX,
                                                   float pivotY, float angleDegrees, bool otherSide);

  private:
    XmlEffect fallEffect;
    ptr::CountedPointer<XmlEffectAction> fadeAction;
    float fadeTime = 0.0f;
    int fadeAlpha = 255;
    bool fallToOtherSide = false;
};

} // namespace Pine
