/*
 * Fades in a line of text centred on a ribbon picture. SetText looks up the picture and the font,
 * so it comes before Show; Show restarts the fade of alpha, and DrawImage reads alpha for the
 * text's colour.
 */
#include "game/effects/ClickEffect.h"

#include "framework/app/PineAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineFont.h"
#include "framework/graphics/PineImage.h"
#include "game/hud/TextBox.h"

namespace Pine {

ClickEffect::ClickEffect() : fadeIn(500, tween::SINE, tween::EASE_IN_OUT) {
    fadeIn.addProperty(&alpha, 255.0f);
}

ClickEffect::~ClickEffect() = default;

void ClickEffect::onComplete(tween::TweenerParam&) {}

void ClickEffect::SetText(const std::wstring& newText) {
    if (newText == text)
        return;
    text = newText;
    font = GetFontByName("FONT_MENU_WHITE_14");
    image = GetImageByName("IMAGE_II_RIBBON_START", true);
}

void ClickEffect::Show() {
    BaseEffect::Show();
    alpha = 0.0f;
    scaleX = 1.0f;
    scaleY = 1.0f;
    // A Show during a running fade drops the old tween first, so alpha is driven by one tween from
    // 0.
    tweener.removeAllTweens();
    tweener.addTween(fadeIn);
}

void ClickEffect::Hide() {
    BaseEffect::Hide();
    alpha = 0.0f;
}

void ClickEffect::DrawImage(Graphics& g, float drawX, float drawY) {
    if (animated || !image)
        return;
    const int width = image->GetWidth(), height = image->GetHeight();
    const int ribbonX = int(drawX + x + offsetX) - width / 2;
    const int ribbonY = int(drawY + y + offsetY) - height / 2;
    g.DrawImage(image, ribbonX, ribbonY);
    if (!font || text.empty())
        return;
    int textWidth = 0, textHeight = 0;
    MeasureTextBox(font, text, &textWidth, &textHeight);
    // The graphics context is shared with whatever is drawn next, so its font and colour are put
    // back at the end.
    PineFont* savedFont = g.GetFont();
    const Color savedColor = g.GetColor();
    g.SetFont(font);
    g.SetColor(Color(255, 255, 255, int(alpha)));
    // A text 200 wide on a ribbon 400 wide starts 100 from the ribbon's left edge. The extra 100
    // of width keeps the measured line from wrapping.
    g.DrawStringWordWrapped(Rect(ribbonX + (width - textWidth) / 2, ribbonY + (height - textHeight) / 2,
                                 textWidth + 100, textHeight),
                            text);
    g.SetColor(savedColor);
    g.SetFont(savedFont);
}

} // namespace Pine
