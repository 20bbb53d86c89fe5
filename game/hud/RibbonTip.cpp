/*
 * Lays out a ribbon around a text, paints it onto an off-screen canvas and draws that canvas with
 * changing alpha, scale and position. Show sets up the sequence, and onComplete leads it from
 * waiting through appearing, shown and disappearing to idle, starting the next tween as one ends.
 * Layout has to come before Prepare, which paints with the sizes it works out. The tweens move
 * tweenX and tweenY, and Update copies them to the drawn centre. Show reads the font and the
 * bounds, so they are set beforehand.
 */
#include "game/hud/RibbonTip.h"

#include "framework/app/PineAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineFont.h"
#include "framework/graphics/PineImage.h"
#include "framework/graphics/RedrawTarget.h"
#include "game/hud/TextBox.h"

#include <algorithm>
#include <cmath>

namespace Pine {

namespace {

// The size is halved around the centre, so an even one keeps both halves whole: 301 becomes 302,
// with 151 on either side.
float RoundUpToEven(int value) {
    return float(value % 2 == 0 ? value : value + 1);
}

} // namespace

RibbonTip::RibbonTip() {
    leftImage = GetImageByName("IMAGE_II_RIBBON_TEXT_LEFT", false);
    rightImage = GetImageByName("IMAGE_II_RIBBON_TEXT_RIGHT", false);
    tweener.addListener(this);
}

RibbonTip::~RibbonTip() {
    tweener.removeListener(this);
}

void RibbonTip::Layout(int pointX, int pointY) {
    anchorX = pointX;
    anchorY = pointY;
    textWidth = 0;
    textHeight = 0;
    shownTextWidth = 0;
    rightCapX = 0;
    width = 0.0f;
    height = 0.0f;
    if (font) {
        MeasureTextBox(font, text, &textWidth, &textHeight);
        // The text lies between the caps: the right one follows it instead of covering its end,
        // and a text too long for the canvas is cut before the right cap.
        const int capWidth = rightImage ? rightImage->GetWidth() : 0;
        // With a cap 60 wide the text gets at most 1024 - 36 - 5 - 60 = 923 pixels. A 200-pixel
        // text puts the cap at 241, and the width of 301 is rounded up to 302.
        shownTextWidth =
            std::clamp(textWidth, 0, std::max(0, kCanvasWidth - kTextLeft - kTextGap - capWidth));
        rightCapX = kTextLeft + shownTextWidth + kTextGap;
        width = RoundUpToEven(rightCapX + capWidth);
        height = RoundUpToEven(textHeight + 40);
    }
    x = float(pointX);
    y = float(pointY);
    if (clamped) {
        // The outer max decides when the ribbon is wider than the bounds, so its left edge stays
        // at 0; in the same way minTop wins over the bottom limit.
        x = std::max(width / 2, std::min(x, float(boundsWidth) - width / 2));
        y = std::min(y, float(boundsHeight) - height / 2);
        y = std::max(y, float(minTop) + height / 2);
    }
    tweenX = x;
    tweenY = y;
}

void RibbonTip::Show(int newMode, int pointX, int pointY, const std::wstring& newText) {
    text = ExpandLineBreaks(newText);
    mode = newMode;
    visible = true;
    centred = true;
    clamped = mode != MODE_SLIDING;
    still = mode == MODE_STILL;
    displayTime = 0.0f;
    Layout(pointX, pointY);
    // Tweens left from an earlier Show are dropped first, as their end would push the new sequence
    // on too early.
    tweener.removeAllTweens();
    waitTween = tween::TweenerParam(1000, tween::LINEAR, tween::EASE_OUT);
    disappearTween = tween::TweenerParam(500, tween::LINEAR, tween::EASE_OUT);
    disappearTween.addProperty(&alpha, 0.0f);
    displayTween = tween::TweenerParam(mode == MODE_SLIDING ? 3000 : 4000, tween::LINEAR, tween::EASE_OUT);
    // This tween serves as a timer: its end starts the fade-out.
    displayTween.addProperty(&displayTime, mode == MODE_SLIDING ? 3000.0f : 4000.0f);
    if (mode == MODE_SLIDING) {
        appearTween = tween::TweenerParam(300, tween::SINE, tween::EASE_OUT);
        appearTween.addProperty(&alpha, 255.0f);
        // The end point builds on the tweenY that Layout has just set: a ribbon shown at 100
        // slides to 160.
        appearTween.addProperty(&tweenY, tweenY + 60.0f);
    } else {
        appearTween = tween::TweenerParam(300, tween::LINEAR, tween::EASE_OUT);
        appearTween.addProperty(&alpha, 255.0f);
        appearTween.addProperty(&scale, 1.0f);
    }
    switch (mode) {
    case MODE_STILL:
        // No tween is added here, so the ribbon stays until Vanish or another Show.
        Prepare();
        alpha = 255.0f;
        scale = 1.0f;
        state = STATE_SHOWN;
        break;
    case MODE_DELAYED:
        // Alpha 0 hides the ribbon while it waits, though IsActive is true already; the painting
        // is left to the end of the wait.
        alpha = 0.0f;
        scale = 0.5f;
        state = STATE_WAITING;
        tweener.addTween(waitTween);
        break;
    default:
        scale = 1.0f;
        alpha = 0.0f;
        Prepare();
        state = STATE_APPEARING;
        tweener.addTween(appearTween);
        break;
    }
}

void RibbonTip::SetText(const std::wstring& newText) {
    std::wstring expanded = ExpandLineBreaks(newText);
    if (expanded == text)
        return;
    text = std::move(expanded);
    Layout(anchorX, anchorY);
    Prepare();
}

void RibbonTip::MoveTo(int pointX, int pointY) {
    const float shiftX = tweenX - x, shiftY = tweenY - y;
    Layout(pointX, pointY);
    // A slide under way goes on from the new place.
    tweenX += shiftX;
    tweenY += shiftY;
}

void RibbonTip::onComplete(tween::TweenerParam&) {
    // One tween runs at a time, so the state alone tells which one has ended.
    switch (state) {
    case STATE_WAITING:
        Prepare();
        state = STATE_APPEARING;
        tweener.addTween(appearTween);
        break;
    case STATE_APPEARING:
        state = STATE_SHOWN;
        tweener.addTween(displayTween);
        break;
    case STATE_SHOWN:
        state = STATE_DISAPPEARING;
        tweener.addTween(disappearTween);
        break;
    case STATE_DISAPPEARING:
        state = STATE_IDLE;
        visible = false;
        break;
    default:
        break;
    }
}

void RibbonTip::Update(int elapsedMs) {
    tweener.step(elapsedMs);
    x = tweenX;
    y = tweenY;
}

void RibbonTip::MakeCanvas() {
    if (canvas)
        return;
    canvas = std::make_unique<PineImage>(false);
    canvas->Create(kCanvasWidth, kCanvasHeight);
    Graphics into(canvas.get(), true, true);
}

void RibbonTip::Prepare() {
    // The canvas is drawn again; one whose contents were lost, or that predates a change of
    // the screen mode, is made anew.
    const bool intact = canvas && !canvas->NeedsReload();
    if (!intact) {
        canvas = std::make_unique<PineImage>(false);
        canvas->Create(kCanvasWidth, kCanvasHeight);
    }
    {
        // The block ends the context's life before the render target is released.
        std::unique_ptr<Graphics> context = RedrawInto(canvas.get(), true, intact);
        Graphics& into = *context;
        // Cut where the right cap begins, so that with a short text the left picture does not show
        // beneath or beyond it.
        if (leftImage)
            into.DrawImageSrc(leftImage, 0, 0,
                              Rect(0, 0, std::min(rightCapX, leftImage->GetWidth()), leftImage->GetHeight()));
        if (rightImage)
            into.DrawImage(rightImage, rightCapX, 0);
        if (font) {
            into.SetFont(font);
            into.SetColorCodesEnabled(true);
            into.SetColor(Color(255, 255, 255, 255));
            // The offset places the first line's box, so a one-line text starts 9 pixels down.
            const int top = (textHeight - font->GetHeight()) / 2 + baselineOffset + 20;
            // The box is as wide as the one in MeasureTextBox, so the lines break alike; the clip
            // is what cuts an overlong text.
            into.ClipRect(kTextLeft, 0, shownTextWidth, kCanvasHeight);
            into.DrawStringWordWrapped(Rect(kTextLeft, top, textWidth + 100, 0), text);
            into.ClearClipRect();
        }
    }
    Graphics::EndRenderTarget();
}

void RibbonTip::Draw(Graphics* g) {
    if (!visible || !canvas)
        return;
    const Rect part(0, 0, int(width), int(height));
    g->PushState();
    g->SetColorizeImages(true);
    if (still) {
        g->SetColor(Color(255, 255, 255, 255));
        g->DrawImageSrc(canvas.get(), int(x - width / 2), int(y - height / 2), part);
    } else {
        g->SetColor(Color(255, 255, 255, int(std::clamp(alpha, 0.0f, 255.0f))));
        transform.Reset();
        transform.Scale(scale, scale);
        g->DrawImageTransformSrc(canvas.get(), transform, part, x, y);
    }
    g->PopState();
}

} // namespace Pine
