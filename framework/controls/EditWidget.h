#pragma once

#include "framework/widgets/Widget.h"

#include <string>
#include <utility>
#include <vector>

namespace Pine {

class EditListener;
class PineFont;

// A one-line text entry field: cursor, selection, blinking caret, horizontal scrolling, clipboard,
// one level of undo, an optional password character and length limits. Every key, character and
// resulting text is offered to the listener before it is applied.
class EditWidget : public Widget {
  public:
    enum ColorIndex {
        COLOR_BKG = 0,
        COLOR_OUTLINE = 1,
        COLOR_TEXT = 2,
        COLOR_HILITE = 3,
        COLOR_HILITE_TEXT = 4,
    };
    // Engine key codes the field handles.
    enum Key {
        KEY_LEFT = 0,
        KEY_RIGHT = 3,
        KEY_SHIFT = 5,
        KEY_RSHIFT = 6,
        KEY_RETURN = 7,
        KEY_CONTROL = 8,
        KEY_RCONTROL = 9,
        KEY_BACKSPACE = 22,
        KEY_END = 93,
        KEY_HOME = 94,
        KEY_DELETE = 95,
        KEY_NONE = 100,
    };

    EditWidget(const std::string& id, EditListener* listener);
    ~EditWidget() override;

    virtual void ProcessKey(int key, wchar_t character);
    virtual void HiliteWord();
    virtual void SetFont(PineFont* newFont, PineFont* widthCheckFont = nullptr);
    virtual void SetText(const std::wstring& newText, bool leftPosToZero = true);
    virtual bool IsPartOfWord(wchar_t character);
    virtual int GetCharAt(int pointX, int pointY);
    virtual void FocusCursor(bool bigJump);

    void MarkDirty() override;
    void Update() override;
    void Draw(Graphics* g) override;
    void Resize(int newX, int newY, int newWidth, int newHeight) override;
    bool WantsFocus() override { return true; }
    void GotFocus() override;
    void LostFocus() override;
    void KeyChar(wchar_t character) override;
    void KeyDown(int key) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(int mouseX, int mouseY, int button, int clickCount) override;
    void MouseUp(int mouseX, int mouseY, int button, int clickCount) override;
    void MouseDrag(int mouseX, int mouseY) override;

    // What is shown: the text, or the password character as many times.
    const std::wstring& GetDisplayString();

    EditListener* listener = nullptr;
    std::wstring text;
    PineFont* font = nullptr;
    // (font, pixel width); a width of -1 uses the maximum pixels.
    std::vector<std::pair<PineFont*, int>> widthChecks;
    int cursorPos = 0;
    int hilitePos = -1;
    bool showingCursor = false;
    int blinkAcc = 0;
    int blinkDelay = 40;
    int leftPos = 0;
    int maxChars = -1;
    int maxPixels = -1;
    wchar_t passwordChar = 0;
    std::wstring undoText;
    int undoCursor = 0;
    int undoHilitePos = -1;
    int lastModifyIdx = -1;
    bool drawSelOverride = false;
    bool hadDoubleClick = false;
    bool drawBackground = true;
    bool drawOutline = true;

  private:
    bool AllowKey(int key);
    bool AllowChar(wchar_t character);
    int TextWidth(int first, int count);
    void EnforcePixelLimits();
    void DeleteSelection();

    std::wstring passwordDisplayString;
};

} // namespace Pine
