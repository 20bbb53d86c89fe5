#pragma once

#include "framework/widgets/Rect.h"
#include "game/board/IBoardTips.h"
#include "platform/tween/Tweener.h"

#include <memory>
#include <string>

namespace Pine {

class Graphics;
class PineFont;
class PineImage;

// The text tip of the panel, the board, the map and the valley: a text on a background that
// fades in within 100 ms above what it explains, and out again by itself 4 s later. A new text
// while one shows fades the old one out first. Its owner sets the font and backgrounds and
// advances it.
class Tooltip : public tween::TweenerListener, public IBoardTooltip {
  public:
    enum State {
        STATE_NONE = 0,
        STATE_HIDDEN = 1,
        STATE_APPEARING = 2,
        STATE_DISAPPEARING = 3,
        STATE_SHOWN = 4
    };
    enum Request { REQUEST_NONE = 0, REQUEST_HIDE = 1, REQUEST_SHOW = 2 };

    Tooltip();
    Tooltip(const Tooltip&) = delete;
    Tooltip& operator=(const Tooltip&) = delete;

    void onComplete(tween::TweenerParam& param) override;
    ~Tooltip() override;
    virtual void Prepare();
    void Draw(Graphics* g) override;
    void Update(int elapsedMs) override;
    void SetLook(int newScreenWidth, int newScreenHeight, PineFont* newFont, PineImage* background,
                 PineImage* redBackground) override {
        screenWidth = newScreenWidth;
        screenHeight = newScreenHeight;
        font = newFont;
        backgrounds[0] = background;
        backgrounds[1] = redBackground;
        MakeCanvas();
    }
    // The canvas every text is drawn on, made once when a level starts: showing a tip then
    // makes no picture.
    void MakeCanvas();

    // Above the anchor rectangle (below it when there is no room); an empty text hides.
    void Show(const Rect& anchor, int newStyle, const std::wstring& newText);
    // Above the point, 16 pixels off (below it when there is no room).
    void ShowAt(int pointX, int pointY, int newStyle, const std::wstring& newText) override;
    void Hide() override;

    int shownX = 0;
    int shownY = 0;
    int requestedX = 0;
    int requestedY = 0;
    std::wstring text;
    PineFont* font = nullptr;
    float alpha = 0.0f;
    float displayTime = 0.0f;
    int state = STATE_NONE;
    int pending = REQUEST_NONE;
    // Backgrounds of the two styles; none by default.
    PineImage* backgrounds[2] = {nullptr, nullptr};
    int style = 0;
    int screenWidth = 1024;
    int screenHeight = 768;
    int minTop = 0;
    // 0 until prepared.
    int width = 0;
    int height = 0;

    PineImage* GetCanvas() const { return canvas.get(); }

    static constexpr int kCanvasWidth = 512;
    static constexpr int kCanvasHeight = 256;

  private:
    // The text's size with its margins; the text is taken as given.
    void Measure(const std::wstring& newText, int* boxWidth, int* boxHeight) const;
    void RequestShow();
    void StartDisappearing();

    std::unique_ptr<PineImage> canvas;
    tween::Tweener tweener;
    tween::TweenerParam appear;
    tween::TweenerParam disappear;
    tween::TweenerParam display;
};

} // namespace Pine
