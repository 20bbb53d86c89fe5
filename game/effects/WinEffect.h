#pragma once

#include "framework/effects/BaseEffect.h"
#include "game/board/IBoardEffects.h"

#include <memory>
#include <string>

namespace Pine {

class PineImage;

// The level-won banner: after 3 s it fades in within 0.5 s while it grows from half size to full
// size within 1 s, stays 3 s, then hides itself and posts win_effect_done.
class WinEffect : public BaseEffect, public IBoardWinEffect {
  public:
    WinEffect();
    ~WinEffect() override;

    void onComplete(tween::TweenerParam& param) override;
    void Update(int elapsedMs) override;
    void Show() override;
    void Hide() override { BaseEffect::Hide(); }
    void Draw(Graphics& g, float drawX, float drawY) override { BaseEffect::Draw(g, drawX, drawY); }

    const std::wstring& GetText() const { return text; }
    // From its showing until it hides itself, a click may end it.
    bool WaitsForClick() const override { return active; }

    static constexpr int kPictureSize = 1024;

  private:
    void Render();

    std::wstring text;
    std::unique_ptr<PineImage> picture;
    // The banner is drawn into the picture at its first showing.
    bool rendered = false;
    tween::TweenerParam preWait;
    tween::TweenerParam fadeIn;
    tween::TweenerParam scaleUp;
    tween::TweenerParam wait;
};

} // namespace Pine
