#pragma once

#include "framework/effects/IMoveItem.h"
#include "framework/graphics/Transform.h"
#include "game/board/IBoardTips.h"
#include "platform/tween/Tweener.h"

#include <memory>
#include <string>

namespace Pine {

class Graphics;
class PineFont;
class PineImage;

// A ribbon-shaped announcement with a text. Mode 0 shows it at once and keeps it; mode 1 waits a
// second, grows in within 300 ms, stays 4 s and fades out within 500 ms; mode 2 slides 60 pixels
// down while it fades in, stays 3 s and fades out. Its position is its centre.
class RibbonTip : public tween::TweenerListener, public IMoveItem, public IBoardRibbonTip {
  public:
    enum Mode { MODE_STILL = 0, MODE_DELAYED = 1, MODE_SLIDING = 2 };
    enum State {
        STATE_IDLE = 0,
        STATE_WAITING = 1,
        STATE_APPEARING = 2,
        STATE_SHOWN = 3,
        STATE_DISAPPEARING = 4
    };

    RibbonTip();
    RibbonTip(const RibbonTip&) = delete;
    RibbonTip& operator=(const RibbonTip&) = delete;

    void onComplete(tween::TweenerParam& param) override;
    ~RibbonTip() override;
    void Draw(Graphics* g) override;
    void Update(int elapsedMs) override;
    // False once the ribbon has gone.
    bool IsActive() override { return visible; }
    void Start() override {}

    void Show(int newMode, int pointX, int pointY, const std::wstring& newText);
    void ShowSliding(int newBoundsWidth, int newBoundsHeight, PineFont* newFont, int pointX, int pointY,
                     const std::wstring& newText) override {
        boundsWidth = newBoundsWidth;
        boundsHeight = newBoundsHeight;
        font = newFont;
        Show(MODE_SLIDING, pointX, pointY, newText);
    }
    void Vanish() override { visible = false; }
    // Lays the ribbon out again at its anchor when the text differs.
    void SetText(const std::wstring& newText);
    // Centres the ribbon on another point, its text and size kept.
    void MoveTo(int pointX, int pointY);
    void Prepare();
    // The text's width as drawn: between the end caps, cut where the canvas ends.
    int GetShownTextWidth() const { return shownTextWidth; }
    // Where the right end cap begins on the canvas.
    int GetRightCapX() const { return rightCapX; }

    std::wstring text;
    PineFont* font = nullptr;
    PineImage* leftImage = nullptr;
    PineImage* rightImage = nullptr;
    int anchorX = 0;
    int anchorY = 0;
    // Drawn centre, and the centre the tweens move.
    float x = 0.0f;
    float y = 0.0f;
    float tweenX = 0.0f;
    float tweenY = 0.0f;
    // Rounded up to even numbers.
    float width = 0.0f;
    float height = 0.0f;
    float alpha = 0.0f;
    float scale = 0.5f;
    float displayTime = 0.0f;
    int mode = MODE_STILL;
    int state = STATE_IDLE;
    bool visible = false;
    bool still = false;
    bool centred = false;
    bool clamped = true;
    int boundsWidth = 1024;
    int boundsHeight = 768;
    int minTop = 0;
    int baselineOffset = -11;

    PineImage* GetCanvas() const { return canvas.get(); }
    // The canvas made ahead, so that a ribbon shown while a level runs makes no picture.
    void MakeCanvas();

    static constexpr int kCanvasWidth = 1024;
    static constexpr int kCanvasHeight = 64;
    // The text starts this far into the left picture, clear of its cap, and ends this far
    // before the right picture.
    static constexpr int kTextLeft = 36;
    static constexpr int kTextGap = 5;

  private:
    void Layout(int pointX, int pointY);

    int textWidth = 0;
    int textHeight = 0;
    int shownTextWidth = 0;
    int rightCapX = 0;
    std::unique_ptr<PineImage> canvas;
    Transform transform;
    tween::Tweener tweener;
    tween::TweenerParam waitTween;
    tween::TweenerParam appearTween;
    tween::TweenerParam displayTween;
    tween::TweenerParam disappearTween;
};

} // namespace Pine
