#pragma once

#include "framework/widgets/Widget.h"
#include "game/board/IBoardEffects.h"
#include "game/effects/ClickEffect.h"

namespace Pine {

// The click-to-start overlay over the board: the "Click to start" ribbon near its bottom. A
// click anywhere on it, or Enter, starts the level; Escape still reaches the board's menu key.
class ClickWidget : public Widget, public IBoardClickWidget {
  public:
    static constexpr int kKeyEnter = 7;
    static constexpr int kKeyEscape = 24;

    ClickWidget();

    void Update() override;
    void Draw(Graphics* g) override;
    void OnMouseDown(int mouseX, int mouseY, int clickCount) override;
    void KeyDown(int key) override;

    // The ribbon's text and pictures are looked up here: the board is made before the level's
    // pictures are loaded.
    Widget& GetWidget() override { return *this; }
    void ShowEffect() override;
    void HideEffect() override { effect.Hide(); }
    bool IsEffectShown() const { return effect.active; }

    ClickEffect effect;

  private:
    void PostClickToStart();
};

} // namespace Pine
