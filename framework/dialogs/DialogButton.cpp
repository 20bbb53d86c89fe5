/*
 * Draws a button in two layers: a face, then a centred label. Without a component image the face
 * comes from ButtonWidget; otherwise Draw copies a source rectangle chosen by the disabled,
 * pressed and hover state, and pressing also shifts the label.
 */
#include "framework/dialogs/DialogButton.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"

namespace Pine {

DialogButton::DialogButton(PineImage* image, const std::string& id, ButtonListener* buttonListener)
    : ButtonWidget(id, buttonListener, -1, -1), componentImage(image) {
    // Six RGB triples, so the count passed below must change together with the table.
    const int table[] = {255, 255, 255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 132, 132, 132, 212, 212, 212};
    SetColorsRGB(table, 6);
}

void DialogButton::Draw(Graphics* g) {
    if (noDraw)
        return;
    if (!componentImage) {
        ButtonWidget::Draw(g);
        return;
    }
    // A label without a font suppresses the face too; with an empty label the face is still drawn
    // and the later font check ends the method.
    if (!font && !label.empty())
        return;
    const bool pressed = IsButtonDown();
    const Rect whole(0, 0, width, height);
    // Zero width means no normal rectangle was set, so the whole image serves as the face in every
    // state.
    if (normalRect.width != 0) {
        if (disabled && disabledRect.width != 0) {
            g->DrawImageBoxSrc(disabledRect, whole, componentImage);
        } else if (pressed) {
            g->DrawImageBoxSrc(downRect, whole, componentImage);
        } else if (overAlpha > 0 && overAlpha < 1) {
            // Mid-fade the hover face is blended over the opaque normal face: overAlpha 0.5 gives
            // alpha 127.
            g->DrawImageBoxSrc(normalRect, whole, componentImage);
            g->PushState();
            g->SetColorizeImages(true);
            g->SetColor(Color(255, 255, 255, int(overAlpha * 255)));
            g->DrawImageBoxSrc(overRect, whole, componentImage);
            g->PopState();
        } else {
            g->DrawImageBoxSrc(isOver || overAlpha >= 1 ? overRect : normalRect, whole, componentImage);
        }
    } else {
        g->DrawImageBox(whole, componentImage);
    }
    if (!font)
        return;
    // A 200 wide button with an 80 wide label starts the text at 60, before offsets.
    int labelX = (width - font->StringWidth(label)) / 2 + labelOffsetX;
    int labelY = height / 2 + labelOffsetY - font->GetHeight() / 2;
    if (pressed) {
        labelX += pressedShiftX;
        labelY += pressedShiftY;
    }
    g->SetFont(font);
    g->SetColor(GetColor(isOver ? COLOR_LABEL_HILITE : COLOR_LABEL));
    g->DrawString(label, labelX, labelY);
}

} // namespace Pine
