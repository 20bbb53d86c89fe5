#pragma once

#include "framework/dialogs/ButtonListener.h"
#include "framework/graphics/PineFont.h"
#include "framework/graphics/SharedItem.h"
#include "framework/widgets/Widget.h"

#include <string>

namespace Pine {

class ButtonWidget;
class DialogButton;
class DialogListener;
class PineImage;

// The framework's dialog window: an optional framed background, a header, wrapped body lines, a
// footer, optional built-in buttons, a modal flag, a result, and dragging with the mouse.
class Dialog : public Widget, public ButtonListener {
  public:
    enum ButtonMode { BUTTONS_NONE = 0, BUTTONS_YES_NO = 1, BUTTONS_OK_CANCEL = 2, BUTTONS_FOOTER = 3 };
    enum ColorIndex {
        COLOR_HEADER = 0,
        COLOR_LINES = 1,
        COLOR_FOOTER = 2,
        COLOR_BUTTON_TEXT = 3,
        COLOR_BUTTON_TEXT_HILITE = 4,
    };
    // The result of a dialog nobody has answered yet.
    static constexpr const char* kNoResult = "0x7FFFFFFF";

    Dialog(PineImage* backgroundImage, PineImage* buttonImage, const std::string& name, bool modal,
           const std::wstring& header, const std::wstring& lines, const std::wstring& footer, int buttonMode);
    ~Dialog() override;

    DialogButton* GetYesButton() const { return yesButton; }
    DialogButton* GetNoButton() const { return noButton; }

    virtual void SetButtonFont(PineFont* font);
    // A plain font is used, not owned; a shared handle keeps its font alive.
    virtual void SetHeaderFont(PineFont* font);
    virtual void SetHeaderFont(const SharedItemRef<PineFont>& font);
    virtual void SetLinesFont(PineFont* font);
    virtual void SetLinesFont(const SharedItemRef<PineFont>& font);
    virtual int GetPreferredHeight(int width);
    virtual bool IsModal();
    virtual std::string GetResult();

    void AddedToManager(WidgetManager* widgetManager) override;
    void RemovedFromManager(WidgetManager* widgetManager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void ZOrderChanged() override;
    void SetColor(int index, const Color& color) override;
    void Resize(int newX, int newY, int newWidth, int newHeight) override;
    void MouseDown(int mouseX, int mouseY, int button, int clickCount) override;
    void MouseUp(int mouseX, int mouseY, int button, int clickCount) override;
    void MouseDrag(int mouseX, int mouseY) override;

    using ButtonListener::ButtonPress;
    void ButtonPress(ButtonWidget* button) override;
    void ButtonDepress(ButtonWidget* button) override;

    PineImage* backgroundImage = nullptr;
    PineImage* buttonImage = nullptr;
    DialogListener* dialogListener = nullptr;
    std::wstring header;
    std::wstring footer;
    std::wstring lines;
    int buttonMode = BUTTONS_NONE;
    int linesAlignment = 0;
    int lineSpacingOffset = 0;
    int buttonHeight = 24;
    Insets backgroundInsets;
    Insets contentInsets{24, 24, 24, 24};
    int spaceAfterHeader = 10;
    int buttonHorizontalSpacing = 8;
    int buttonSidePadding = 0;
    bool dragging = false;
    int dragGripX = 0;
    int dragGripY = 0;
    bool modal = false;
    std::string result = kNoResult;

  protected:
    // Fetches the default header and lines fonts the first time they are needed.
    void EnsureFonts();
    void SetCursor(int kind);

    SharedItemRef<PineFont> headerFont;
    SharedItemRef<PineFont> linesFont;
    // Owned. The footer button of button mode 3 is the yes button.
    DialogButton* yesButton = nullptr;
    DialogButton* noButton = nullptr;
};

} // namespace Pine
