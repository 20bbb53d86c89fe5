#pragma once

#include "framework/effects/BaseEffect.h"

#include <string>

namespace Pine {

class PineFont;

// The click-to-start ribbon shown over the board before a level starts: the ribbon and its
// text fade in together over 500 ms and stay until the owner hides them.
class ClickEffect : public BaseEffect {
  public:
    ClickEffect();
    ~ClickEffect() override;

    void onComplete(tween::TweenerParam& param) override;
    void DrawImage(Graphics& g, float drawX, float drawY) override;
    void Show() override;
    void Hide() override;

    // Looks up the ribbon and its font the first time and whenever the text changes.
    void SetText(const std::wstring& newText);

    const std::wstring& GetText() const { return text; }

  private:
    std::wstring text;
    PineFont* font = nullptr;
    tween::TweenerParam fadeIn;
};

} // namespace Pine
