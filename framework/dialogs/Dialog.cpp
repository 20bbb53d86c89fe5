/*
 * Lays out and draws a dialog's frame, header, body lines and footer, and runs its built-in
 * buttons and mouse dragging. The buttons are owned here but live in the widget manager as
 * separate widgets, so adding, removing, stacking, colouring and resizing the dialog are each
 * passed on to them. Text is drawn in the dialog's own coordinates, while buttons are placed in
 * the manager's. Button events come back through ButtonPress and ButtonDepress, which forward yes
 * and no to the dialog listener and record the answer.
 */
#include "framework/dialogs/Dialog.h"

#include "framework/app/PineAppBase.h"
#include "framework/dialogs/DialogButton.h"
#include "framework/dialogs/DialogListener.h"
#include "framework/graphics/PineImage.h"
#include "framework/graphics/FontManager.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetManager.h"

#include <algorithm>

namespace Pine {

namespace {

// The demo data's fonts stand in for the system fonts a dialog would otherwise use.
constexpr const wchar_t* kDefaultFontPath = L"res/fonts/DejaVuSans.ttf";
constexpr int kHeaderFontSize = 14;
constexpr int kLinesFontSize = 12;
constexpr int kCursorPointer = 0;
constexpr int kCursorDragging = 2;
// How far a dragged dialog may go beyond the edges of the screen.
constexpr int kDragOverhang = 8;

// Gives an empty handle when there is no application or font manager yet, so callers have to test
// the result.
SharedItemRef<PineFont> DefaultFont(int size) {
    if (!gApp || !gApp->GetFontManager())
        return {};
    SharedItemRef<PineFont> font =
        gApp->GetFontManager()->GetFont(kDefaultFontPath, std::to_wstring(size), nullptr);
    if (font)
        font->SetSize(size);
    return font;
}

} // namespace

Dialog::Dialog(PineImage* background, PineImage* buttons, const std::string& dialogName, bool isModal,
               const std::wstring& headerText, const std::wstring& linesText, const std::wstring& footerText,
               int mode)
    : backgroundImage(background), buttonImage(buttons), header(headerText), footer(footerText),
      lines(linesText), buttonMode(mode), modal(isModal) {
    name = dialogName;
    // The OK and CANCEL pair keeps the names ID_YES and ID_NO, so a result reads the same in both
    // modes and only the labels differ.
    if (buttonMode == BUTTONS_YES_NO || buttonMode == BUTTONS_OK_CANCEL) {
        yesButton = new DialogButton(buttonImage, "ID_YES", this);
        noButton = new DialogButton(buttonImage, "ID_NO", this);
        yesButton->label = buttonMode == BUTTONS_YES_NO ? L"YES" : L"OK";
        noButton->label = buttonMode == BUTTONS_YES_NO ? L"NO" : L"CANCEL";
    } else if (buttonMode == BUTTONS_FOOTER) {
        yesButton = new DialogButton(buttonImage, "ID_FOOTER", this);
        yesButton->label = footer;
    }
    buttonHeight = buttonImage ? buttonImage->GetHeight() : 24;
    hasTransparencies = true;
    // The colours are set after the buttons exist, because SetColor passes button text colours on
    // only to buttons already created.
    SetColor(COLOR_HEADER, Color(255, 255, 255));
    SetColor(COLOR_LINES, Color(255, 255, 0));
    SetColor(COLOR_FOOTER, Color(255, 255, 255));
    // Button text is white over a button image and black when there is none.
    const Color buttonText = buttonImage ? Color(255, 255, 255) : Color(0, 0, 0);
    SetColor(COLOR_BUTTON_TEXT, buttonText);
    SetColor(COLOR_BUTTON_TEXT_HILITE, buttonText);
    SetColor(5, Color(80, 80, 80));
    SetColor(6, Color(255, 255, 255));
}

Dialog::~Dialog() {
    // A button still in a manager is removed before it is deleted, so the manager is not left with
    // a dangling pointer. Deleting a null button does nothing.
    for (DialogButton* button : {yesButton, noButton}) {
        if (button && button->manager)
            button->manager->RemoveWidget(button);
        delete button;
    }
}

void Dialog::SetButtonFont(PineFont* font) {
    for (DialogButton* button : {yesButton, noButton}) {
        if (button)
            button->SetFont(font);
    }
}

void Dialog::SetHeaderFont(PineFont* font) {
    headerFont = SharedItemRef<PineFont>(font, false);
}

void Dialog::SetHeaderFont(const SharedItemRef<PineFont>& font) {
    headerFont = font;
}

void Dialog::SetLinesFont(PineFont* font) {
    linesFont = SharedItemRef<PineFont>(font, false);
}

void Dialog::SetLinesFont(const SharedItemRef<PineFont>& font) {
    linesFont = font;
}

// A font set earlier is kept. A handle can still be empty afterwards, which is why the users of
// these fonts test them again.
void Dialog::EnsureFonts() {
    if (!headerFont)
        headerFont = DefaultFont(kHeaderFontSize);
    if (!linesFont)
        linesFont = DefaultFont(kLinesFontSize);
}

// Adds up the insets and the parts that are present, with gaps only between parts. With the
// default content insets of 24, no background insets, a header counted as 16 and body text 30
// high, the sum is 48 + 16 + 10 + 30 = 104. A button of 24 adds 8 + 24 + 8, giving 144.
int Dialog::GetPreferredHeight(int forWidth) {
    int preferred = contentInsets.top + contentInsets.bottom + backgroundInsets.top + backgroundInsets.bottom;
    bool somethingBefore = false;
    if (!header.empty() || !lines.empty() || (!footer.empty() && buttonMode != BUTTONS_FOOTER))
        EnsureFonts();
    if (!header.empty() && headerFont) {
        preferred += headerFont->GetHeight() - headerFont->GetLeading();
        somethingBefore = true;
    }
    if (!lines.empty() && linesFont) {
        if (somethingBefore)
            preferred += spaceAfterHeader;
        // This must match the body box in Draw, including its margin of 2 on each side; otherwise
        // the text would wrap differently from what was measured.
        const int wrapWidth = forWidth - contentInsets.left - contentInsets.right - backgroundInsets.left -
                              backgroundInsets.right - 4;
        Graphics measure(nullptr);
        measure.SetFont(linesFont.GetObject());
        preferred += measure.GetMultilineHeight(
            lines, wrapWidth, linesFont->GetLineHeight() + lineSpacingOffset, linesAlignment);
        somethingBefore = true;
    }
    // In footer mode the footer text is the button's label, so it takes no text line of its own.
    if (!footer.empty() && buttonMode != BUTTONS_FOOTER && headerFont) {
        if (somethingBefore)
            preferred += 8;
        preferred += headerFont->GetLineHeight();
        somethingBefore = true;
    }
    if (yesButton) {
        if (somethingBefore)
            preferred += 8;
        preferred += buttonHeight + 8;
    }
    return preferred;
}

bool Dialog::IsModal() {
    return modal;
}

std::string Dialog::GetResult() {
    return result;
}

void Dialog::AddedToManager(WidgetManager* widgetManager) {
    Widget::AddedToManager(widgetManager);
    // The buttons live beside the dialog in the manager, at screen positions.
    for (DialogButton* button : {yesButton, noButton}) {
        if (button)
            widgetManager->AddWidget(button);
    }
}

void Dialog::RemovedFromManager(WidgetManager* widgetManager) {
    // The buttons leave before the dialog does, and only if they are in this very manager.
    for (DialogButton* button : {noButton, yesButton}) {
        if (button && button->manager == widgetManager)
            widgetManager->RemoveWidget(button);
    }
    Widget::RemovedFromManager(widgetManager);
}

void Dialog::Update() {
    Widget::Update();
}

void Dialog::Draw(Graphics* g) {
    if (backgroundImage) {
        g->DrawImageBox(Rect(backgroundInsets.left, backgroundInsets.top,
                             width - backgroundInsets.left - backgroundInsets.right,
                             height - backgroundInsets.top - backgroundInsets.bottom),
                        backgroundImage);
    }
    const bool showsFooter = !footer.empty() && buttonMode != BUTTONS_FOOTER;
    // Returning here spares a dialog without text from fetching fonts it would not use.
    if (header.empty() && lines.empty() && !showsFooter)
        return;
    EnsureFonts();
    int textY = contentInsets.top + backgroundInsets.top;
    if (!header.empty() && headerFont) {
        g->SetFont(headerFont.GetObject());
        g->SetColor(GetColor(COLOR_HEADER));
        g->DrawStringJustified(header, 0, textY, width, 0);
        textY += headerFont->GetHeight() + spaceAfterHeader;
    }
    if (!lines.empty() && linesFont) {
        g->SetFont(linesFont.GetObject());
        g->SetColor(GetColor(COLOR_LINES));
        // A dialog 300 wide with side insets of 24 and no background insets gets a box starting at
        // 26 and 248 wide.
        const Rect box(backgroundInsets.left + contentInsets.left + 2, textY,
                       width - contentInsets.right - backgroundInsets.left - contentInsets.left -
                           backgroundInsets.right - 4,
                       height);
        // The drawn height is added so that the footer lands below however many lines the text
        // wrapped to.
        textY += g->DrawStringWordWrapped(box, lines, linesFont->GetLineHeight() + lineSpacingOffset,
                                          linesAlignment);
    }
    if (showsFooter && headerFont) {
        g->SetFont(headerFont.GetObject());
        g->SetColor(GetColor(COLOR_FOOTER));
        g->DrawStringJustified(footer, 0, textY + 8 + headerFont->GetLineHeight(), width, 0);
    }
}

void Dialog::ZOrderChanged() {
    Widget::ZOrderChanged();
    if (!manager)
        return;
    // The buttons are separate widgets, so when the dialog moves in the stacking order they have
    // to be put in front of it again or it would cover them.
    for (DialogButton* button : {yesButton, noButton}) {
        if (button && button->manager == manager)
            manager->PutInFront(button, this);
    }
}

void Dialog::SetColor(int index, const Color& color) {
    Widget::SetColor(index, color);
    if (index != COLOR_BUTTON_TEXT && index != COLOR_BUTTON_TEXT_HILITE)
        return;
    for (DialogButton* button : {yesButton, noButton}) {
        // The dialog's indices 3 and 4 become the button's own colour slots 0 and 1.
        if (button)
            button->SetColor(index == COLOR_BUTTON_TEXT ? 0 : 1, color);
    }
}

// Positions the buttons along the bottom edge, inside the insets. For a dialog at 100, 50 sized
// 300 by 200, with insets of 24, button height 24 and spacing 8, each of two buttons is (300 - 48
// - 8) / 2 = 122 wide at y 202. They start at x 124 and 254. A single button takes the full 252.
void Dialog::Resize(int newX, int newY, int newWidth, int newHeight) {
    Widget::Resize(newX, newY, newWidth, newHeight);
    const int horizontalInsets =
        contentInsets.left + contentInsets.right + backgroundInsets.left + backgroundInsets.right;
    const int buttonX = x + backgroundInsets.left + contentInsets.left;
    const int buttonY = y + height - contentInsets.bottom - backgroundInsets.bottom - buttonHeight;
    if (yesButton && noButton) {
        const int buttonWidth =
            (width - horizontalInsets - 2 * buttonSidePadding - buttonHorizontalSpacing) / 2;
        yesButton->Resize(buttonX + buttonSidePadding, buttonY, buttonWidth, buttonHeight);
        noButton->Resize(yesButton->x + buttonWidth + buttonHorizontalSpacing, buttonY, buttonWidth,
                         buttonHeight);
    } else if (yesButton) {
        yesButton->Resize(buttonX, buttonY, width - horizontalInsets, buttonHeight);
    }
}

// Does nothing while the dialog is in no manager or the manager has no application.
void Dialog::SetCursor(int kind) {
    if (manager && manager->application)
        manager->application->SetCursorKind(kind);
}

void Dialog::MouseDown(int mouseX, int mouseY, int button, int clickCount) {
    Widget::MouseDown(mouseX, mouseY, button, clickCount);
    // Only a first click starts a drag. The grip is the pointer's position inside the dialog.
    if (clickCount == 1) {
        SetCursor(kCursorDragging);
        dragging = true;
        dragGripX = mouseX;
        dragGripY = mouseY;
    }
}

void Dialog::MouseUp(int mouseX, int mouseY, int button, int clickCount) {
    Widget::MouseUp(mouseX, mouseY, button, clickCount);
    if (dragging) {
        SetCursor(kCursorPointer);
        dragging = false;
    }
}

void Dialog::MouseDrag(int mouseX, int mouseY) {
    Widget::MouseDrag(mouseX, mouseY);
    if (!dragging)
        return;
    // The mouse position is relative to the dialog, so adding x gives the pointer's place in the
    // manager, and taking off the grip gives the new corner. With x 100, grip 30 and mouse 50 the
    // dialog goes to 120.
    int newX = x + mouseX - dragGripX;
    int newY = y + mouseY - dragGripY;
    if (manager) {
        // In a manager 800 wide, a dialog 300 wide stays between -8 and 508. The lower limit is
        // applied last, so a dialog too large for the screen is held at -8.
        newX = std::max(std::min(newX, manager->width + kDragOverhang - width), -kDragOverhang);
        newY = std::max(std::min(newY, manager->height + kDragOverhang - height), -kDragOverhang);
    }
    // The grip stays inside the frame so the pointer never loses the dialog it drags.
    dragGripX = std::max(std::min(x + mouseX - newX, width - 9), 8);
    // If the limits held the dialog back, the grip shifts to where the pointer now is. With y 100,
    // mouse 50 and the corner stopped at 130, it becomes 20.
    dragGripY = std::max(std::min(y + mouseY - newY, height - 9), 8);
    // Moving comes last, since both grip sums need the old x and y.
    Move(newX, newY);
}

namespace {
// Also rejects a null button. ID_FOOTER does not match, so the footer button neither reaches the
// dialog listener nor changes the result.
bool IsYesOrNo(ButtonWidget* button) {
    return button && (button->name == "ID_YES" || button->name == "ID_NO");
}
} // namespace

// A press is only reported; the answer is not recorded until the button is let go.
void Dialog::ButtonPress(ButtonWidget* button) {
    if (dialogListener && IsYesOrNo(button))
        dialogListener->DialogButtonPress(name, button);
}

void Dialog::ButtonDepress(ButtonWidget* button) {
    if (dialogListener && IsYesOrNo(button)) {
        // The result is stored before the call, so the listener can already read it through
        // GetResult. Without a listener it stays as it was.
        result = button->name;
        dialogListener->DialogButtonDepress(name, button);
    }
}

} // namespace Pine
