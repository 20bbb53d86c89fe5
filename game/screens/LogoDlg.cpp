#include "game/screens/LogoDlg.h"

#include "framework/graphics/Graphics.h"
#include "game/app/GameApp.h"

namespace Pine {

void LogoDlg::Update() {
    Widget::Update();
    MarkDirty();
    if (++ticks == kShowTicks)
        application->StartLoadingScreen();
}

void LogoDlg::Draw(Graphics* g) {
    g->SetColor(Color(0, 0, 0));
    g->FillRect(0, 0, width, height);
    int alpha = ticks < 25 ? ticks * 255 / 25 : 255;
    g->SetColor(Color(40, 140, 60, alpha));
    g->FillRect(width / 2 - 120, height / 2 - 60, 240, 120);
    g->SetColor(Color(240, 200, 60, alpha));
    g->FillRect(width / 2 - 100, height / 2 - 10, 200, 20);
}

} // namespace Pine
