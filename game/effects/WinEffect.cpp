#include "game/effects/WinEffect.h"

#include "framework/app/PineAppBase.h"
#include "framework/events/EventsManager.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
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
}

WinEffect::~WinEffect() {
    image = nullptr;
}

void WinEffect::Render() {
    auto fresh = std::make_unique<PineImage>(false);
    fresh->Create(kPictureSize, kPictureSize);
    {
        Graphics into(fresh.get(), true, true);
        PineImage* background = GetImageByName("TUT_TUTORIAL_BG", true);
        const int left = (kPictureSize - background->GetWidth()) / 2;
        const int top = (kPictureSize - background->GetHeight()) / 2;
        into.SetColor(Color(255, 255, 255, 255));
        into.DrawImage(background, left, top);
        into.SetFont(GetFontByName("FONT_MENU_FINAL_20"));
        into.DrawStringWordWrapped(Rect(left + 128, top + 292, 300, 0), ExpandLineBreaks(text));
    }
    Graphics::EndRenderTarget();
    picture = std::move(fresh);
    image = picture.get();
}

void WinEffect::Show() {
    if (!picture)
        Render();
    BaseEffect::Show();
    alpha = 0.0f;
    scaleX = 0.5f;
    scaleY = 0.5f;
    tweener.removeAllTweens();
    tweener.addTween(preWait);
}

void WinEffect::onComplete(tween::TweenerParam& param) {
    if (param == preWait) {
        tweener.addTween(fadeIn);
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
    if (picture && picture->NeedsReload())
        Render();
}

} // namespace Pine
