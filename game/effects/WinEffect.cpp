/*
 * Draws the win banner into an offscreen picture and animates that picture through a chain of
 * tweens. Show starts the first wait, onComplete starts the next stage as one ends, and the last
 * wait hides the banner and posts the event. Render has to run before the first showing, because
 * it is what points image at the picture.
 */
#include "game/effects/WinEffect.h"

#include "framework/app/PineAppBase.h"
#include "framework/events/EventsManager.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
#include "framework/graphics/RedrawTarget.h"
#include "game/board/GameEventId.h"
#include "game/hud/TextBox.h"

namespace Pine {

namespace {

tween::TweenerParam Named(float time, short transition, const char* name) {
    tween::TweenerParam param(time, transition, tween::EASE_OUT);
    param.name = name;
    return param;
}

} // namespace

WinEffect::WinEffect()
    : preWait(Named(3000, tween::LINEAR, "prewait")), fadeIn(Named(500, tween::LINEAR, "fadeout")),
      scaleUp(Named(1000, tween::SINE, "scaleup")), wait(Named(3000, tween::LINEAR, "wait")) {
    fadeIn.addProperty(&alpha, 255.0f);
    scaleUp.addProperty(&scaleX, 1.0f);
    scaleUp.addProperty(&scaleY, 1.0f);
    text = GetStringByName("GAME_WIN_TEXT");
    // The board makes its banner when a level starts: the picture is made now, and the win,
    // inside an update, only draws into it.
    picture = std::make_unique<PineImage>(false);
    picture->Create(kPictureSize, kPictureSize);
    Graphics into(picture.get(), true, true);
}

WinEffect::~WinEffect() {
    // The image pointer is borrowed from picture, which is destroyed before the base class
    // destructor runs, so it is cleared first.
    image = nullptr;
}

void WinEffect::Render() {
    const bool intact = picture && !picture->NeedsReload();
    if (!intact) {
        picture = std::make_unique<PineImage>(false);
        picture->Create(kPictureSize, kPictureSize);
    }
    {
        // The inner block destroys the drawing context before EndRenderTarget is called.
        std::unique_ptr<Graphics> context = RedrawInto(picture.get(), true, intact);
        Graphics& into = *context;
        PineImage* background = GetImageByName("TUT_TUTORIAL_BG", true);
        // Centres the background: one 600 wide starts at (1024 - 600) / 2 = 212, and the text 128
        // further right.
        const int left = (kPictureSize - background->GetWidth()) / 2;
        const int top = (kPictureSize - background->GetHeight()) / 2;
        into.SetColor(Color(255, 255, 255, 255));
        into.DrawImage(background, left, top);
        into.SetFont(GetFontByName("FONT_MENU_FINAL_20"));
        into.DrawStringWordWrapped(Rect(left + 128, top + 292, 300, 0), ExpandLineBreaks(text));
    }
    Graphics::EndRenderTarget();
    image = picture.get();
    rendered = true;
}

void WinEffect::Show() {
    if (!rendered)
        Render();
    BaseEffect::Show();
    alpha = 0.0f;
    scaleX = 0.5f;
    scaleY = 0.5f;
    // Dropping the old tweens keeps an earlier showing from carrying on its chain beside the new
    // one.
    tweener.removeAllTweens();
    tweener.addTween(preWait);
}

void WinEffect::onComplete(tween::TweenerParam& param) {
    if (param == preWait) {
        tweener.addTween(fadeIn);
        // Both run side by side, but only the longer scaleUp leads on to the wait; the end of
        // fadeIn matches no branch.
        tweener.addTween(scaleUp);
    } else if (param == scaleUp) {
        tweener.addTween(wait);
    } else if (param == wait) {
        Hide();
        EventsManager::GetInstance()->PostEvent(ToInt(GameEventId::win_effect_done), this, 0, 0);
    }
}

void WinEffect::Update(int elapsedMs) {
    BaseEffect::Update(elapsedMs);
    if (rendered && picture->NeedsReload()) {
        // Between this reset and the end of Render, image still points at the freed picture, so
        // nothing may draw in between.
        picture.reset();
        Render();
    }
}

} // namespace Pine
