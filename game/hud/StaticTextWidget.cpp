/*
 * Draws one justified line in the label's own font and colour, then puts back those the Graphics
 * had, so that later drawing is not affected. Both ways of moving go through Resize with the size
 * unchanged.
 */
#include "game/hud/StaticTextWidget.h"

#include "framework/graphics/Graphics.h"

namespace Pine {

StaticTextWidget::StaticTextWidget(const Color& textColor, const std::wstring& labelText, int justify,
                                   PineFont* labelFont)
    : text(labelText), color(textColor), justification(justify), font(labelFont) {
    mouseVisible = false;
    hasTransparencies = true;
}

void StaticTextWidget::Draw(Graphics* g) {
    PineFont* savedFont = g->GetFont();
    const Color savedColor = g->GetColor();
    // A justification outside -1..1 draws to the left in the font and colour already set on the
    // Graphics.
    if (justification >= -1 && justification <= 1) {
        g->SetFont(font);
        g->SetColor(color);
    }
    if (justification == 0)
        g->DrawStringJustified(text, 0, 0, width, 0);
    else if (justification == 1)
        g->DrawStringJustified(text, 0, 0, width, 1);
    else
        g->DrawStringJustified(text, 0, 0, width, -1);
    g->SetFont(savedFont);
    g->SetColor(savedColor);
}

void StaticTextWidget::Move(int newX, int newY) {
    Resize(newX, newY, width, height);
}

void StaticTextWidget::MoveBy(int dx, int dy) {
    Resize(x + dx, y + dy, width, height);
}

} // namespace Pine
