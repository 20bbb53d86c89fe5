#pragma once

#include "framework/graphics/Transform.h"
#include "platform/tween/Tweener.h"

namespace Pine {

class Graphics;
class PineImage;

// A picture drawn at a position with an offset, a scale and an alpha, all driven by tweens of
// the effect's own tweener. Owners and subclasses set the fields directly.
class BaseEffect : public tween::TweenerListener {
  public:
    BaseEffect();
    // Tweens point into the effect, so it is never copied.
    BaseEffect(const BaseEffect&) = delete;
    BaseEffect& operator=(const BaseEffect&) = delete;

    void onStart(tween::TweenerParam& param) override;
    void onStep(tween::TweenerParam& param) override;
    void onComplete(tween::TweenerParam& param) override;
    virtual void DrawImage(Graphics& g, float drawX, float drawY);
    ~BaseEffect() override;
    virtual void Draw(Graphics& g, float drawX, float drawY);
    virtual void Update(int elapsedMs);
    virtual void SetImage(PineImage* newImage);
    virtual void Show();
    virtual void ShowIfInactive();
    virtual void Hide();

    // The image's last cel, or 0 for an image without cels.
    void SetLastCel();

    PineImage* image = nullptr;
    int cel = 0;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    bool shown = false;
    bool active = false;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float alpha = 255.0f;
    bool animated = false;
    int clock = 0;
    tween::Tweener tweener;
    Transform transform;
};

} // namespace Pine
