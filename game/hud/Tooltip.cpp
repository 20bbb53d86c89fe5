/*
 * Shows one text box at a time from a canvas that holds the painted text, fading it in, holding it
 * for four seconds and fading it out. Show and ShowAt work out a requested place and pass on to
 * RequestShow; a tip still on screen fades out first, and onComplete then starts the queued one.
 * Update drives this through the tweener, and Draw uses the alpha the tweens have reached.
 */
#include "game/hud/Tooltip.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineFont.h"
#include "framework/graphics/PineImage.h"
#include "framework/graphics/RedrawTarget.h"
#include "game/hud/TextBox.h"

#include <algorithm>

namespace Pine {

namespace {

constexpr int kMargin = 40;
constexpr int kPointGap = 16;

} // namespace

Tooltip::Tooltip()
    : appear(100, tween::LINEAR, tween::EASE_OUT), disappear(100, tween::LINEAR, tween::EASE_OUT),
      display(4000, tween::LINEAR, tween::EASE_OUT) {
    appear.addProperty(&alpha, 255.0f);
    disappear.addProperty(&alpha, 0.0f);
    display.addProperty(&displayTime, 4000.0f);
    tweener.addListener(this);
}

Tooltip::~Tooltip() {
    tweener.removeListener(this);
}

void Tooltip::Measure(const std::wstring& newText, int* boxWidth, int* boxHeight) const {
    MeasureTextBox(font, newText, boxWidth, boxHeight);
    *boxWidth += kMargin;
    *boxHeight += kMargin;
}

void Tooltip::Show(const Rect& anchor, int newStyle, const std::wstring& newText) {
    if (newText.empty()) {
        Hide();
        return;
    }
    text = ExpandLineBreaks(newText);
    style = newStyle;
    // Kept in locals, as width and height still belong to the tip on the canvas, which may be
    // fading out.
    int boxWidth = 0, boxHeight = 0;
    Measure(text, &boxWidth, &boxHeight);
    // Centred on the anchor's x, then kept on the screen: with a screen width of 1024, a box of
    // 200 at 1000 moves from 900 to 824. A box wider than the screen starts at 0.
    requestedX = std::max(0, std::min(anchor.x - boxWidth / 2, screenWidth - boxWidth));
    requestedY = anchor.y - anchor.height - boxHeight;
    if (requestedY < minTop)
        requestedY = anchor.y + anchor.height;
    RequestShow();
}

void Tooltip::ShowAt(int pointX, int pointY, int newStyle, const std::wstring& newText) {
    if (newText.empty()) {
        Hide();
        return;
    }
    text = ExpandLineBreaks(newText);
    style = newStyle;
    int boxWidth = 0, boxHeight = 0;
    Measure(text, &boxWidth, &boxHeight);
    requestedX = std::max(0, std::min(pointX - boxWidth / 2, screenWidth - boxWidth));
    requestedY = pointY - boxHeight - kPointGap;
    // With a minTop of 0, a box 60 high at point 50 would start at 50 - 60 - 16 = -26, so it goes
    // below the point, to 66.
    if (requestedY < minTop)
        requestedY = pointY + kPointGap;
    // The bottom limit comes last and so outranks minTop.
    requestedY = std::min(requestedY, screenHeight - boxHeight);
    RequestShow();
}

void Tooltip::StartDisappearing() {
    // Dropping the appear or display tween keeps its end from being taken for the end of the
    // fade-out, which starts from the alpha reached so far.
    tweener.removeAllTweens();
    tweener.addTween(disappear);
    state = STATE_DISAPPEARING;
}

void Tooltip::RequestShow() {
    displayTime = 0.0f;
    switch (state) {
    case STATE_APPEARING:
    case STATE_SHOWN:
        // There is one canvas, so the old tip fades out before the new text is painted over it.
        StartDisappearing();
        pending = REQUEST_SHOW;
        break;
    case STATE_DISAPPEARING:
        pending = REQUEST_SHOW;
        break;
    default:
        // The place is taken over only now, so that a tip fading out stays where it was.
        shownX = requestedX;
        shownY = requestedY;
        tweener.addTween(appear);
        state = STATE_APPEARING;
        Prepare();
        break;
    }
}

void Tooltip::Hide() {
    displayTime = 0.0f;
    if (state == STATE_APPEARING || state == STATE_SHOWN)
        StartDisappearing();
    else if (state != STATE_DISAPPEARING)
        state = STATE_HIDDEN;
    // This also cancels a show that waits for the fade-out to end.
    pending = REQUEST_HIDE;
}

void Tooltip::onComplete(tween::TweenerParam&) {
    switch (state) {
    case STATE_DISAPPEARING:
        alpha = 0.0f;
        // Set before RequestShow, which would otherwise only queue the request again.
        state = STATE_HIDDEN;
        if (pending == REQUEST_SHOW)
            RequestShow();
        break;
    case STATE_APPEARING:
        alpha = 255.0f;
        state = STATE_SHOWN;
        tweener.addTween(display);
        break;
    case STATE_SHOWN:
        Hide();
        break;
    default:
        break;
    }
}

void Tooltip::Update(int elapsedMs) {
    tweener.step(elapsedMs);
}

void Tooltip::MakeCanvas() {
    if (canvas)
        return;
    canvas = std::make_unique<PineImage>(false);
    canvas->Create(kCanvasWidth, kCanvasHeight);
    Graphics into(canvas.get(), true, true);
}

void Tooltip::Prepare() {
    if (text.empty())
        return;
    int textWidth = 0, textHeight = 0;
    MeasureTextBox(font, text, &textWidth, &textHeight);
    width = textWidth + kMargin;
    height = textHeight + kMargin;
    // The canvas is drawn again; one whose contents were lost, or that predates a change of
    // the screen mode, is made anew.
    const bool intact = canvas && !canvas->NeedsReload();
    if (!intact) {
        canvas = std::make_unique<PineImage>(false);
        canvas->Create(kCanvasWidth, kCanvasHeight);
    }
    {
        std::unique_ptr<Graphics> into = RedrawInto(canvas.get(), true, intact);
        if (PineImage* background = style == 0 || style == 1 ? backgrounds[style] : nullptr)
            into->DrawImageBox(Rect(0, 0, width, height), background);
        if (font) {
            into->SetFont(font);
            into->SetColorCodesEnabled(true);
            into->DrawStringWordWrapped(Rect(20, 4, textWidth, textHeight), text);
        }
    }
    Graphics::EndRenderTarget();
}

void Tooltip::Draw(Graphics* g) {
    if (!canvas)
        return;
    alpha = std::clamp(alpha, 0.0f, 255.0f);
    // Faded out it would show nothing, but cost a textured draw every frame.
    if (int(alpha) == 0)
        return;
    if (canvas->NeedsReload()) {
        canvas.reset();
        Prepare();
    }
    // Prepare makes no canvas for an empty text.
    if (!canvas)
        return;
    g->PushState();
    g->SetColor(Color(255, 255, 255, int(alpha)));
    g->SetColorizeImages(true);
    g->DrawImageSrc(canvas.get(), shownX, shownY, Rect(0, 0, width, height));
    g->PopState();
}

} // namespace Pine
