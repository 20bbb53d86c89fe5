/*
 * Runs a clickable button: it plays sounds, passes mouse activity to a ButtonListener and paints
 * itself from images or, when it has neither a normal nor a down image, as a bevelled frame. The
 * mouse handlers call the Widget version first and then read isDown and isOver, which this code
 * never sets itself. MouseEnter and MouseLeave prepare overAlpha, Update moves it between 0 and 1,
 * and Draw blends the over image by it.
 */
#include "framework/controls/ButtonWidget.h"

#include "framework/app/PineAppBase.h"
#include "framework/controls/ControlSupport.h"
#include "framework/dialogs/ButtonListener.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
#include "framework/widgets/WidgetManager.h"

namespace Pine {

ButtonWidget::ButtonWidget(const std::string& id, ButtonListener* buttonListener, int overSound,
                           int clickSound)
    : overSoundId(overSound), clickSoundId(clickSound), listener(buttonListener) {
    name = id;
    SetFont(nullptr);
    // Six colours as red, green, blue triples; the count passed below must match the table.
    const int table[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 132, 132, 132, 212, 212, 212};
    SetColorsRGB(table, 6);
}

ButtonWidget::~ButtonWidget() = default;

// Null selects the default font. The defaultFont member holds on to what GetDefaultFont returned,
// because font only borrows the object from it.
void ButtonWidget::SetFont(PineFont* newFont) {
    if (newFont) {
        font = newFont;
        return;
    }
    defaultFont = controls::GetDefaultFont(12);
    font = defaultFont.GetObject();
}

bool ButtonWidget::IsButtonDown() {
    return isDown && isOver && !disabled;
}

// A held button counts too, since its pressed look depends on whether the pointer is over it.
bool ButtonWidget::OverChangesLook() {
    return isDown || HaveOverState() || GetColor(COLOR_LABEL) != GetColor(COLOR_LABEL_HILITE);
}

void ButtonWidget::MouseDown(int mouseX, int mouseY, int button, int clickCount) {
    Widget::MouseDown(mouseX, mouseY, button, clickCount);
    if (clickSoundId != -1)
        controls::PlaySound(clickSoundId);
    // MarkDirty still runs on this button after the callback, so a listener must not destroy the
    // button from inside it.
    if (listener)
        listener->ButtonPress(this, clickCount);
    MarkDirty();
}

void ButtonWidget::MouseUp(int mouseX, int mouseY, int button, int clickCount) {
    Widget::MouseUp(mouseX, mouseY, button, clickCount);
    // A button with no manager or application counts as focused. Releasing outside the button, or
    // while the application lacks focus, sends no ButtonDepress.
    const bool applicationHasFocus = !manager || !manager->application || manager->application->HasFocus();
    if (isOver && applicationHasFocus && listener)
        listener->ButtonDepress(this);
    MarkDirty();
}

void ButtonWidget::MouseEnter() {
    Widget::MouseEnter();
    if (overSoundId != -1)
        controls::PlaySound(overSoundId);
    // Without a fade-in, the rest of an unfinished fade-out is dropped, so Draw shows the over
    // image at full strength instead of half blended.
    if (overAlphaFadeInSpeed == 0 && overAlpha > 0)
        overAlpha = 0;
    if (OverChangesLook())
        MarkDirty();
    if (listener)
        listener->ButtonMouseEnter(this);
}

void ButtonWidget::MouseLeave() {
    Widget::MouseLeave();
    // Without a fade-in, overAlpha stays 0 while the over image shows in full, so a fade-out has
    // to start from 1 here or it would have nothing to count down.
    if (overAlphaFadeOutSpeed == 0 && overAlpha > 0)
        overAlpha = 0;
    else if (overAlphaFadeOutSpeed > 0 && overAlpha == 0)
        overAlpha = 1;
    if (OverChangesLook())
        MarkDirty();
    if (listener)
        listener->ButtonMouseLeave(this);
}

void ButtonWidget::MouseMove(int mouseX, int mouseY) {
    Widget::MouseMove(mouseX, mouseY);
    if (listener)
        listener->ButtonMouseMove(this, mouseX, mouseY);
}

void ButtonWidget::Update() {
    Widget::Update();
    if (isDown && isOver && listener)
        listener->ButtonHeldTick(this);
    // The fade-out waits until the button is neither held nor hovered. Speeds are amounts per
    // update: from 1 at speed 0.25, overAlpha reaches 0 in four updates.
    if (!isDown && !isOver && overAlpha > 0) {
        overAlpha = overAlphaFadeOutSpeed > 0 ? overAlpha - overAlphaFadeOutSpeed : 0;
        if (overAlpha < 0)
            overAlpha = 0;
        MarkDirty();
    } else if (isOver && overAlphaFadeInSpeed > 0 && overAlpha < 1) {
        overAlpha += overAlphaFadeInSpeed;
        if (overAlpha > 1)
            overAlpha = 1;
        MarkDirty();
    }
}

void ButtonWidget::SetDisabled(bool isDisabled) {
    Widget::SetDisabled(isDisabled);
    if (HaveDisabledState())
        MarkDirty();
}

void ButtonWidget::DrawButtonImage(Graphics* g, PineImage* image, const Rect& rect, int atX, int atY,
                                   int cel) {
    if (!image)
        return;
    // A zero width means the cel is drawn unstretched. Otherwise rect is the target area relative
    // to the given point: (4, 2, 60, 20) drawn at 1, 1 lands at 5, 3.
    if (rect.width == 0)
        g->DrawImageCel(image, atX, atY, cel);
    else
        g->DrawImageCelStretched(image, Rect(atX + rect.x, atY + rect.y, rect.width, rect.height), cel);
}

void ButtonWidget::Draw(Graphics* g) {
    if (noDraw)
        return;
    const bool haveNormal = buttonImage || normalRect.width != 0;
    const bool haveDown = downImage || downRect.width != 0;
    const bool haveOver = HaveOverState();
    bool pressed = isDown && isOver && !disabled;
    // An inverted button looks pressed at rest and raised while held.
    if (inverted)
        pressed = !pressed;

    int labelX = 0;
    int labelY = 0;
    if (font) {
        // 0 centres, 1 aligns right and other values align left: a 40 wide label in a width of 100
        // starts at 30, 60 or 0.
        const int labelWidth = font->StringWidth(label);
        if (labelJustify == 0)
            labelX = (width - labelWidth) / 2;
        else if (labelJustify == 1)
            labelX = width - labelWidth;
        labelY = height / 2 - font->GetHeight() / 2;
        labelX += labelOffsetX;
        labelY += labelOffsetY;
    }
    g->SetFont(font);
    const Color& labelColor = GetColor(isOver ? COLOR_LABEL_HILITE : COLOR_LABEL);

    // An over or disabled image alone does not prevent the frame look.
    if (!buttonImage && !downImage) {
        const int w = width;
        const int h = height;
        if (!frameNoDraw) {
            g->SetColor(GetColor(COLOR_BKG));
            g->FillRect(0, 0, w, h);
            const Color& topLeft = GetColor(pressed ? COLOR_DARK_OUTLINE : COLOR_LIGHT_OUTLINE);
            const Color& bottomRight = GetColor(pressed ? COLOR_LIGHT_OUTLINE : COLOR_DARK_OUTLINE);
            g->SetColor(topLeft);
            // The top and left lines stop one pixel short, leaving the shared corners to the
            // bottom and right lines.
            g->FillRect(0, 0, w - 1, 1);
            g->FillRect(0, 0, 1, h - 1);
            g->SetColor(bottomRight);
            g->FillRect(0, h - 1, w, 1);
            g->FillRect(w - 1, 0, 1, h);
            g->SetColor(GetColor(COLOR_MEDIUM_OUTLINE));
            // The medium line lies just inside the dark edge, which changes sides when pressed.
            if (pressed) {
                g->FillRect(1, 1, w - 3, 1);
                g->FillRect(1, 1, 1, h - 3);
            } else {
                g->FillRect(1, h - 2, w - 2, 1);
                g->FillRect(w - 2, 1, 1, h - 2);
            }
        }
        g->SetColor(labelColor);
        if (pressed)
            g->DrawString(label, labelX + textOffsetX + pressedShiftX, labelY + textOffsetY + pressedShiftY);
        else
            g->DrawString(label, labelX + textOffsetX, labelY + textOffsetY);
        return;
    }

    if (pressed) {
        // Only a down image is drawn in place; the over or normal image standing in for it moves
        // by one pixel to suggest the press.
        if (haveDown)
            DrawButtonImage(g, downImage, downRect, 0, 0, downCel);
        else if (haveOver)
            DrawButtonImage(g, overImage, overRect, 1, 1, overCel);
        else if (haveNormal)
            DrawButtonImage(g, buttonImage, normalRect, 1, 1, normalCel);
        g->SetColor(GetColor(COLOR_LABEL_HILITE));
        g->DrawString(label, labelX + textOffsetX + pressedShiftX, labelY + textOffsetY + pressedShiftY);
        return;
    }

    // A disabled button without a disabled state falls through to the ordinary looks.
    if (disabled && HaveDisabledState()) {
        DrawButtonImage(g, disabledImage, disabledRect, 0, 0, disabledCel);
    } else if (overAlpha > 0 && haveOver) {
        // The normal image is needed underneath only while the over image is partly transparent.
        if (haveNormal && overAlpha < 1)
            DrawButtonImage(g, buttonImage, normalRect, 0, 0, normalCel);
        // The saved state keeps the colorizing and the alpha colour from affecting later drawing.
        // An overAlpha of 0.5 gives alpha 127.
        g->PushState();
        g->SetColorizeImages(true);
        g->SetColor(Color(255, 255, 255, static_cast<int>(overAlpha * 255)));
        DrawButtonImage(g, overImage, overRect, 0, 0, overCel);
        g->PopState();
    } else if ((isOver || isDown) && haveOver) {
        // Reached with overAlpha at 0, as for a hovered button without a fade-in, or one held
        // while the pointer is outside.
        DrawButtonImage(g, overImage, overRect, 0, 0, overCel);
    } else if (haveNormal) {
        DrawButtonImage(g, buttonImage, normalRect, 0, 0, normalCel);
    }
    g->SetColor(labelColor);
    g->DrawString(label, labelX + textOffsetX, labelY + textOffsetY);
}

} // namespace Pine
