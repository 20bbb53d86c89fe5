/*
 * Drives the loading picture from fade-in to hand-over. Both tweens work on one value, fadeAlpha,
 * which Draw reads as the brightness of the scene: 0 is black, 255 is fully shown. StartFadeIn and
 * SetLoadingComplete hand the tweens to the tweener, Update steps it and copies the loading
 * progress to the bar, and the end of the fade-out returns through onComplete, which tells the
 * application to go on.
 */
#include "game/screens/LoadingScreen.h"

#include "framework/controls/NProgressBar.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineFont.h"
#include "framework/graphics/PineImage.h"
#include "game/board/GameLookups.h"
#include "game/screens/IGameApp.h"

namespace Pine {

namespace {

constexpr float kLoadingFadeMs = 250.0f;
constexpr int kLoadingStepMs = 10;
constexpr int kLoadingScreenWidth = 1024;
constexpr int kLoadingScreenHeight = 768;
constexpr int kLogoY = 420;

} // namespace

LoadingScreen::LoadingScreen(IGameApp* app)
    : application(app), fadeOutTween(kLoadingFadeMs, tween::LINEAR, tween::EASE_OUT, 0.0f),
      fadeInTween(kLoadingFadeMs, tween::LINEAR, tween::EASE_OUT, 0.0f) {
    fadeOutTween.addProperty(&fadeAlpha, 0.0f);
    fadeInTween.addProperty(&fadeAlpha, 255.0f);
    fadeAlpha = 0.0f;
    bar = std::make_unique<NProgressBar>();
    bar->SetMultiImage(GetResImage("IMAGE_LOADING_BAR_LOADING"));
    // Only the fill: the screen's own picture is the bar's background.
    bar->backgroundCel = -1;
    font = GetResFont("LFONT_MENU_WHITE_14");
    bar->Resize(261, 700, 502, 50);
    text = GetResString("LOADING_PLEASE_WAIT");
    tweener.addListener(this);
}

LoadingScreen::~LoadingScreen() {
    tweener.removeListener(this);
}

void LoadingScreen::StartFadeIn() {
    tweener.addTween(fadeInTween);
}

void LoadingScreen::SetLoadingComplete() {
    loadingComplete = true;
    MarkDirty();
    tweener.addTween(fadeOutTween);
}

void LoadingScreen::AddedToManager(WidgetManager* widgetManager) {
    Widget::AddedToManager(widgetManager);
    background = GetResImage("IMAGE_LOADING_BG");
    logo = GetResImage("IMAGE_LOADING_LOGO");
}

void LoadingScreen::Update() {
    Widget::Update();
    // Each update counts as 10 ms whatever time really passed, so a 250 ms fade takes 25 updates.
    tweener.step(kLoadingStepMs);
    bar->SetProgress(application->GetLoadingProgress());
    MarkDirty();
}

void LoadingScreen::Draw(Graphics* g) {
    if (background)
        g->DrawImage(background, 0, 0);
    if (logo)
        g->DrawImage(logo, (kLoadingScreenWidth - logo->GetWidth()) / 2, kLogoY);
    // The bar and its text are drawn in the bar's own coordinates; the shift is undone below so
    // that the black cover starts at the screen's corner again.
    g->Translate(bar->x, bar->y);
    bar->Draw(g);
    if (font) {
        g->SetFont(font);
        g->SetColor(Color(255, 255, 255));
        g->DrawStringJustified(text, 0, bar->height / 2 - font->GetHeight() / 2 - 2, bar->width, 0);
    }
    g->Translate(-bar->x, -bar->y);
    // The fade is a black cover over the finished picture: at fadeAlpha 100 its opacity is 155, at
    // 255 it is left out.
    if (fadeAlpha < 255.0f) {
        g->SetColor(Color(0, 0, 0, 255 - int(fadeAlpha)));
        g->FillRect(0, 0, kLoadingScreenWidth, kLoadingScreenHeight);
    }
}

void LoadingScreen::onComplete(tween::TweenerParam& param) {
    // The fade-in ends here too and must not finish the screen.
    if (param == fadeOutTween)
        application->FinishLoadingScreen();
}

} // namespace Pine
