#include "game/screens/LoadingScreen.h"

#include "framework/graphics/Graphics.h"
#include "game/app/GameApp.h"

namespace Pine {

void LoadingScreen::SetLoadingComplete() {
    loadingComplete = true;
    MarkDirty();
    fadeOutTicks = 0;
}

void LoadingScreen::Update() {
    Widget::Update();
    MarkDirty();
    if (fadeInTicks >= 0 && fadeInTicks < kFadeTicks)
        ++fadeInTicks;
    if (fadeOutTicks >= 0 && ++fadeOutTicks == kFadeTicks)
        application->FinishLoadingScreen();
}

void LoadingScreen::Draw(Graphics* g) {
    int alpha = 255;
    if (fadeOutTicks >= 0)
        alpha = 255 - 255 * std::min(fadeOutTicks, kFadeTicks) / kFadeTicks;
    else if (fadeInTicks >= 0)
        alpha = 255 * fadeInTicks / kFadeTicks;
    g->SetColor(Color(20, 30, 60));
    g->FillRect(0, 0, width, height);
    int barWidth = width / 2;
    int barX = (width - barWidth) / 2;
    int barY = height * 3 / 4;
    g->SetColor(Color(80, 80, 80, alpha));
    g->FillRect(barX - 2, barY - 2, barWidth + 4, 24);
    g->SetColor(Color(230, 180, 40, alpha));
    g->FillRect(barX, barY, int(float(barWidth) * application->GetLoadingProgress()), 20);
}

} // namespace Pine
