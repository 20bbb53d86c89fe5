#pragma once

#include "framework/effects/BaseEffect.h"
#include "game/board/IBoardEffects.h"
#include "game/effects/MultiEffects.h"

namespace Pine {

// The cross that pops up where the player clicked something that cannot be done: after a
// 100 ms pause it fades out in 800 ms while it shrinks to nothing in 1000 ms.
class CrossEffect : public BaseEffect {
  public:
    CrossEffect();
    ~CrossEffect() override;

    void onComplete(tween::TweenerParam& param) override;
    // Drawn at the cross point, whatever point the owner passes.
    void Draw(Graphics& g, float drawX, float drawY) override;
    void Show() override;

    // Board pixels.
    int crossX = 0;
    int crossY = 0;

  private:
    tween::TweenerParam pause;
    tween::TweenerParam fade;
    tween::TweenerParam shrink;
};

// The board's crosses: one effect for each click refused while the others still show.
class CrossEffects : public IBoardCrossEffects {
  public:
    void AddAt(int pointX, int pointY) override {
        CrossEffect* cross = effects.AddEffect();
        cross->x = float(pointX);
        cross->y = float(pointY);
        cross->Show();
    }
    void Hide() override { effects.Hide(); }
    void Clear() override { effects.Clear(); }
    void Update(int elapsedMs) override { effects.Update(elapsedMs); }
    void Draw(Graphics& g, float drawX, float drawY) override { effects.Draw(g, drawX, drawY); }

    MultiEffects<CrossEffect> effects;
};

} // namespace Pine
