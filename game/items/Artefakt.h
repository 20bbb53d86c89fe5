#pragma once

#include "framework/effects/XmlEffect.h"
#include "framework/util/CountedPointer.h"
#include "game/items/LevelItem.h"

#include <memory>

namespace Pine {

class NPyroEffect;
class XmlEffectAction;

// Something a worker finds (a flower, a sea star, a quest object): over the last part of the work
// it fades and shrinks away over the spot left behind, then shows its found picture or vanishes
// and counts for the goals. The fire flower burns until it is found.
class Artefakt : public LevelItem {
  public:
    Artefakt();
    ~Artefakt() override;

    std::pair<int, int> GetDepthCell() const override { return {cellRow, cellColumn}; }
    void DrawImage(Graphics& g, bool highlight) override;
    void Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) override;
    void Update(int elapsedMs) override;
    void UpdateVisuals(int elapsedMs) override;
    void FinishAction() override;
    ItemTooltip GetTooltip(bool checkState) override;

    void ShowFound();
    bool IsFading() const { return fading; }
    XmlEffect& GetFadeEffect() { return fadeEffect; }
    float GetFadeTime() const { return fadeTime; }
    int GetFadeAlpha() const { return alpha; }
    NPyroEffect* GetFlames() const { return flames.get(); }

  private:
    XmlEffect fadeEffect;
    ptr::CountedPointer<XmlEffectAction> fadeAction;
    float fadeTime = 0.0f;
    int alpha = 255;
    bool fading = false;
    std::unique_ptr<NPyroEffect> flames;
};

} // namespace Pine
