/*
 * Darkens what lies beneath a widget as large as the app's screen, or 1024 by 768 when there is no
 * app.
 */
#include "game/hud/BlackWidget.h"

#include "framework/app/PineAppBase.h"
#include "framework/graphics/Graphics.h"

namespace Pine {

BlackWidget::BlackWidget() {
    hasTransparencies = true;
    if (gApp)
        Resize(0, 0, gApp->GetScreenWidth(), gApp->GetScreenHeight());
    else
        Resize(0, 0, 1024, 768);
}

void BlackWidget::Draw(Graphics* g) {
    g->SetColor(Color(0, 0, 0, 128));
    g->FillRect(0, 0, width, height);
    drawnOnce = true;
}

} // namespace Pine
