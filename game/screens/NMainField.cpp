/*
 * Draws one line of text on a bordered ribbon whose size follows the text. SetText stores the
 * string and asks for a redraw; Draw measures it anew each time, and without text or font it draws
 * nothing.
 */
#include "game/screens/NMainField.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineFont.h"
#include "game/app/GameApp.h"
#include "game/screens/NDialog.h"

namespace Pine {

namespace {

constexpr int kTextCentreX = 512;
constexpr int kTextCentreY = 130;
constexpr int kRibbonPadding = 16;

} // namespace

NMainField::NMainField(NDialog* owner, const std::string& id) : NControl(nullptr, owner) {
    name = id;
    mouseVisible = false;
    font = GetResFont("FONT_MENU_BROWN_14");
    Resize(0, 0, 1024, 768);
}

void NMainField::SetText(const std::wstring& newText) {
    text = newText;
    MarkDirty();
}

void NMainField::Draw(Graphics* g) {
    if (text.empty() || !font)
        return;
    const int textWidth = font->StringWidth(text);
    // The padding is 16 at each side but 8 above and below. A text 200 wide in a font 20 high
    // gives a ribbon of 232 by 36 at (396, 112).
    const int ribbonWidth = textWidth + 2 * kRibbonPadding;
    const int ribbonHeight = font->GetHeight() + kRibbonPadding;
    const int left = kTextCentreX - ribbonWidth / 2;
    const int top = kTextCentreY - ribbonHeight / 2;
    g->SetColor(Color(90, 58, 26));
    // The dark rectangle reaches 2 pixels further on each side, so what the lighter one leaves
    // uncovered is the border.
    g->FillRect(left - 2, top - 2, ribbonWidth + 4, ribbonHeight + 4);
    g->SetColor(Color(244, 226, 184));
    g->FillRect(left, top, ribbonWidth, ribbonHeight);
    g->SetFont(font);
    g->SetColor(Color(90, 58, 26));
    g->DrawStringJustified(text, left, top + kRibbonPadding / 2, ribbonWidth, 0);
}

} // namespace Pine
