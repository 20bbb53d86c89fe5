/*
 * Edits one line of text, with cursorPos as the moving end of the selection and hilitePos as its
 * fixed end, -1 when nothing is selected. KeyDown and KeyChar both feed ProcessKey, which applies
 * the edit, cuts the text to the limits, scrolls, and then asks the listener about the result,
 * rolling back on a refusal. The mouse methods move the same two positions. FocusCursor adjusts
 * leftPos, the first visible character, to keep the cursor in view, and Draw paints from these
 * fields.
 */
#include "framework/controls/EditWidget.h"

#include "framework/controls/ControlSupport.h"
#include "framework/dialogs/EditListener.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineFont.h"

#include <algorithm>

namespace Pine {

namespace {

// Control characters that arrive through KeyChar for Ctrl with C, V, X and Z: each is the letter's
// place in the alphabet, so C gives 3 and Z gives 26.
constexpr wchar_t kCopy = 3;
constexpr wchar_t kPaste = 22;
constexpr wchar_t kCut = 24;
constexpr wchar_t kUndo = 26;

// Keys that also type a character (space, letters, digits, the number pad, punctuation) and the
// keys between them the field ignores: acting on them as keys would drop the selection before the
// character or the control character that follows them arrives.
bool IsIgnoredKey(int key) {
    return key == 4 || (key >= 25 && key <= 92);
}

// The characters that keys such as Backspace, Return, Escape and Tab send after themselves are
// commands, not text, even where the font has a stand-in glyph for them.
bool IsControlCharacter(wchar_t c) {
    return c < 0x20 || c == 0x7F;
}

} // namespace

EditWidget::EditWidget(const std::string& id, EditListener* editListener) : listener(editListener) {
    name = id;
    const int table[] = {255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255};
    SetColorsRGB(table, 5);
}

EditWidget::~EditWidget() = default;

const std::wstring& EditWidget::GetDisplayString() {
    if (passwordChar == 0)
        return text;
    if (passwordDisplayString.size() != text.size())
        passwordDisplayString.assign(text.size(), passwordChar);
    return passwordDisplayString;
}

int EditWidget::TextWidth(int first, int count) {
    if (!font)
        return 0;
    const std::wstring& shown = GetDisplayString();
    if (first < 0 || count <= 0 || static_cast<size_t>(first) >= shown.size())
        return 0;
    return font->StringWidth(shown.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

bool EditWidget::AllowKey(int key) {
    return !listener || listener->AllowKey(name, key);
}

bool EditWidget::AllowChar(wchar_t character) {
    return !listener || listener->AllowChar(name, character);
}

void EditWidget::SetFont(PineFont* newFont, PineFont* widthCheckFont) {
    font = newFont;
    widthChecks.clear();
    if (widthCheckFont)
        widthChecks.emplace_back(widthCheckFont, -1);
}

// Leaves the whole text selected, from 0 to its end, so that the next typed character replaces it.
// The listener, the length limits and the undo record are bypassed.
void EditWidget::SetText(const std::wstring& newText, bool leftPosToZero) {
    text = newText;
    cursorPos = static_cast<int>(text.size());
    hilitePos = 0;
    if (leftPosToZero)
        leftPos = 0;
    else
        FocusCursor(true);
    MarkDirty();
}

bool EditWidget::IsPartOfWord(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'_' ||
           (c >= 192 && c <= 255);
}

// Selects the word around cursorPos, ending one past its last character. In "ab cd" with the
// cursor at 3, hilitePos stays 3 because a space precedes it, and cursorPos goes to 4 and then 5.
// At the end of the text it does nothing.
void EditWidget::HiliteWord() {
    const int length = static_cast<int>(text.size());
    if (cursorPos >= length)
        return;
    hilitePos = cursorPos;
    while (hilitePos > 0 && IsPartOfWord(text[static_cast<size_t>(hilitePos) - 1]))
        --hilitePos;
    while (cursorPos < length - 1 && IsPartOfWord(text[static_cast<size_t>(cursorPos) + 1]))
        ++cursorPos;
    if (cursorPos < length)
        ++cursorPos;
}

int EditWidget::GetCharAt(int pointX, int pointY) {
    (void)pointY;
    const int length = static_cast<int>(GetDisplayString().size());
    if (leftPos >= length)
        return 0;
    int found = 0;
    for (int i = leftPos; i < length; ++i) {
        const int low = TextWidth(leftPos, i - leftPos);
        const int high = TextWidth(leftPos, i - leftPos + 1);
        // A character counts as passed once the point lies 5 pixels beyond its middle: for a first
        // character 10 pixels wide, a pointX of 10 or more gives the index after it.
        if (pointX >= (low + high) / 2 + 5)
            found = i + 1;
    }
    return found;
}

// Scrolls by whole characters until the cursor is visible. A big jump moves ten at a time, so with
// leftPos 25 and the cursor at 12 it goes to 15 and then 5. cursorPos must not be negative, since
// leftPos stops at 0 and the first loop would never end.
void EditWidget::FocusCursor(bool bigJump) {
    const int step = bigJump ? 10 : 1;
    while (cursorPos < leftPos) {
        leftPos = std::max(0, leftPos - step);
        MarkDirty();
    }
    if (font && width >= 9) {
        const int length = static_cast<int>(GetDisplayString().size());
        while (TextWidth(0, cursorPos) - TextWidth(0, leftPos) >= width - 8) {
            const int next = std::min(leftPos + step, length - 1);
            // At the last character no further step is possible, and this ends the loop.
            if (next <= leftPos)
                break;
            leftPos = next;
            MarkDirty();
        }
        if (font->StringWidth(GetDisplayString()) < width - 8)
            leftPos = 0;
    }
}

// Characters are cut from the end until the text fits each check font in turn. A check without its
// own width uses maxPixels, and a limit of 0 or less means none.
void EditWidget::EnforcePixelLimits() {
    if (!widthChecks.empty()) {
        for (const auto& [checkFont, checkWidth] : widthChecks) {
            const int limit = checkWidth > 0 ? checkWidth : maxPixels;
            if (limit <= 0 || !checkFont)
                continue;
            while (!text.empty() && checkFont->StringWidth(text) > limit)
                text.pop_back();
        }
    } else if (maxPixels > 0 && font) {
        while (!text.empty() && font->StringWidth(text) > maxPixels)
            text.pop_back();
    }
}

void EditWidget::DeleteSelection() {
    const int length = static_cast<int>(text.size());
    const int start = std::clamp(std::min(cursorPos, hilitePos), 0, length);
    const int end = std::clamp(std::max(cursorPos, hilitePos), 0, length);
    text.erase(static_cast<size_t>(start), static_cast<size_t>(end - start));
    cursorPos = start;
    hilitePos = -1;
}

// Handles one key or one character per call: KeyDown passes character 0, which is never inserted,
// and KeyChar passes KEY_NONE, which matches none of the key branches.
void EditWidget::ProcessKey(int key, wchar_t character) {
    // A modifier pressed alone must not reach the end of this method, which would clear the
    // selection before the Ctrl+C it begins.
    if (key == KEY_SHIFT || key == KEY_RSHIFT || key == KEY_CONTROL || key == KEY_RCONTROL)
        return;
    const bool shift = controls::IsShiftDown(manager);
    const bool control = controls::IsControlDown(manager);
    // Shift fixes the starting end before the cursor moves: Shift+Left at 4 leaves hilitePos 4 and
    // cursorPos 3, which selects one character.
    if (shift && hilitePos == -1)
        hilitePos = cursorPos;

    const std::wstring oldText = text;
    const int oldCursorPos = cursorPos;
    const int oldHilitePos = hilitePos;
    bool recordUndo = false;
    bool keepSelection = shift;
    const bool haveSelection = hilitePos != -1 && hilitePos != cursorPos;
    const int length = static_cast<int>(text.size());

    if (character == kCopy || character == kCut) {
        if (haveSelection) {
            const std::wstring& shown = GetDisplayString();
            const size_t start = static_cast<size_t>(std::clamp(std::min(cursorPos, hilitePos), 0, length));
            const size_t end = static_cast<size_t>(std::clamp(std::max(cursorPos, hilitePos), 0, length));
            // The displayed string is copied, so a password field yields only its mask. shown may
            // refer to text itself, so the copy has to precede DeleteSelection.
            controls::CopyToClipboard(shown.substr(start, end - start));
            if (character == kCopy) {
                keepSelection = true;
            } else {
                DeleteSelection();
                recordUndo = true;
            }
        }
    } else if (character == kPaste) {
        const std::wstring clipboard = controls::GetClipboardText();
        std::wstring pasted;
        // Only the first line is taken, and characters without a width in the font or refused by
        // the listener are left out one by one.
        for (wchar_t c : clipboard) {
            if (c == L'\r' || c == L'\n')
                break;
            if (!IsControlCharacter(c) && font && font->CharWidth(c) > 0 && AllowChar(c))
                pasted += c;
        }
        if (haveSelection)
            DeleteSelection();
        text.insert(static_cast<size_t>(std::clamp(cursorPos, 0, static_cast<int>(text.size()))), pasted);
        cursorPos += static_cast<int>(pasted.size());
        recordUndo = true;
    } else if (character == kUndo) {
        // Swapping keeps the undone state in the undo fields, so a second undo brings it back.
        // recordUndo stays false here, or the code at the end would overwrite them.
        std::swap(text, undoText);
        std::swap(cursorPos, undoCursor);
        std::swap(hilitePos, undoHilitePos);
        lastModifyIdx = -1;
        keepSelection = true;
    } else if (key == KEY_LEFT) {
        if (control) {
            while (cursorPos > 0 && !IsPartOfWord(text[static_cast<size_t>(cursorPos) - 1]))
                --cursorPos;
            while (cursorPos > 0 && IsPartOfWord(text[static_cast<size_t>(cursorPos) - 1]))
                --cursorPos;
        } else if (shift || hilitePos == -1) {
            --cursorPos;
        } else {
            cursorPos = std::min(cursorPos, hilitePos);
        }
    } else if (key == KEY_RIGHT) {
        if (control) {
            // Both loops look one character ahead and stop one short of the next word, which the
            // step below makes up when nothing is selected. In "ab cd" from 0 they reach 1 and
            // then 2, and the step gives 3.
            while (cursorPos < length - 1 && IsPartOfWord(text[static_cast<size_t>(cursorPos) + 1]))
                ++cursorPos;
            while (cursorPos < length - 1 && !IsPartOfWord(text[static_cast<size_t>(cursorPos) + 1]))
                ++cursorPos;
        }
        if (shift || hilitePos == -1)
            ++cursorPos;
        else
            cursorPos = std::max(cursorPos, hilitePos);
    } else if (key == KEY_BACKSPACE) {
        if (!text.empty()) {
            if (haveSelection) {
                DeleteSelection();
                recordUndo = true;
            } else if (cursorPos > 0 && cursorPos <= length) {
                text.erase(static_cast<size_t>(cursorPos) - 1, 1);
                // A run of Backspaces is undone as one: erasing at 5 stores 4, where the next one
                // starts, so no new record is made.
                if (cursorPos != lastModifyIdx)
                    recordUndo = true;
                lastModifyIdx = cursorPos - 1;
                --cursorPos;
                hilitePos = -1;
            }
        }
    } else if (key == KEY_DELETE) {
        if (!text.empty()) {
            if (haveSelection) {
                DeleteSelection();
                recordUndo = true;
            } else if (cursorPos >= 0 && cursorPos < length) {
                text.erase(static_cast<size_t>(cursorPos), 1);
                if (cursorPos != lastModifyIdx)
                    recordUndo = true;
                lastModifyIdx = cursorPos;
            }
        }
    } else if (key == KEY_HOME) {
        cursorPos = 0;
    } else if (key == KEY_END) {
        cursorPos = length;
    } else if (key == KEY_RETURN) {
        if (listener)
            listener->EditWidgetText(name, text);
    } else if (!IsControlCharacter(character) && font && font->CharWidth(character) > 0 &&
               AllowChar(character)) {
        if (haveSelection) {
            DeleteSelection();
            recordUndo = true;
        } else if (cursorPos != lastModifyIdx + 1) {
            // Typing on from the last inserted character continues its record: an insert at 3
            // stores 3, and the next one comes at 4.
            recordUndo = true;
        }
        cursorPos = std::clamp(cursorPos, 0, static_cast<int>(text.size()));
        text.insert(static_cast<size_t>(cursorPos), 1, character);
        lastModifyIdx = cursorPos;
        ++cursorPos;
        hilitePos = -1;
        FocusCursor(false);
    }

    // The limit cuts the end, not the new character: with maxChars 5, typing X at 2 in abcde
    // leaves abXcd. A negative maxChars means no limit.
    if (maxChars >= 0 && static_cast<int>(text.size()) > maxChars)
        text.resize(static_cast<size_t>(maxChars));
    EnforcePixelLimits();
    // The cuts above may have left the cursor past the end, and Left at 0 has made it -1; both
    // must be settled before FocusCursor.
    cursorPos = std::clamp(cursorPos, 0, static_cast<int>(text.size()));
    if (cursorPos != oldCursorPos) {
        blinkAcc = 0;
        showingCursor = true;
    }
    FocusCursor(true);
    if (!keepSelection || hilitePos == cursorPos)
        hilitePos = -1;
    // The listener judges the final text, after the limits. On a refusal the text and both
    // positions go back; otherwise an edit that starts a new record stores the state before it as
    // the single undo step.
    if (listener && !listener->AllowText(name, text)) {
        text = oldText;
        cursorPos = oldCursorPos;
        hilitePos = oldHilitePos;
    } else if (recordUndo) {
        undoText = oldText;
        undoCursor = oldCursorPos;
        undoHilitePos = oldHilitePos;
    }
    MarkDirty();
}

void EditWidget::KeyDown(int key) {
    if (!IsIgnoredKey(key) && (key < 65 || key > 89) && AllowKey(key))
        ProcessKey(key, 0);
    Widget::KeyDown(key);
}

// The listener must also accept the control characters 3, 22, 24 and 26 for copy, paste, cut and
// undo to work.
void EditWidget::KeyChar(wchar_t character) {
    if (AllowChar(character))
        ProcessKey(KEY_NONE, character);
}

void EditWidget::MarkDirty() {
    if (GetColor(COLOR_BKG).GetAlpha() == 255)
        Widget::MarkDirty();
    else
        MarkDirtyFull();
}

void EditWidget::Update() {
    Widget::Update();
    if (!hasFocus)
        return;
    // With a blinkDelay of 40 the caret flips on every 41st update.
    if (++blinkAcc > blinkDelay) {
        MarkDirty();
        blinkAcc = 0;
        showingCursor = !showingCursor;
    }
}

void EditWidget::Resize(int newX, int newY, int newWidth, int newHeight) {
    Widget::Resize(newX, newY, newWidth, newHeight);
    FocusCursor(false);
}

void EditWidget::GotFocus() {
    Widget::GotFocus();
    showingCursor = true;
    blinkAcc = 0;
    MarkDirty();
}

void EditWidget::LostFocus() {
    Widget::LostFocus();
    showingCursor = false;
    MarkDirty();
}

void EditWidget::MouseEnter() {
    Widget::MouseEnter();
    controls::SetCursor(controls::CURSOR_TEXT);
}

void EditWidget::MouseLeave() {
    Widget::MouseLeave();
    controls::SetCursor(controls::CURSOR_POINTER);
}

void EditWidget::MouseDown(int mouseX, int mouseY, int button, int clickCount) {
    Widget::MouseDown(mouseX, mouseY, button, clickCount);
    hilitePos = -1;
    cursorPos = GetCharAt(mouseX, mouseY);
    if (clickCount > 1) {
        hadDoubleClick = true;
        HiliteWord();
    }
    MarkDirty();
    FocusCursor(false);
}

void EditWidget::MouseDrag(int mouseX, int mouseY) {
    Widget::MouseDrag(mouseX, mouseY);
    if (hilitePos == -1)
        hilitePos = cursorPos;
    cursorPos = GetCharAt(mouseX, mouseY);
    MarkDirty();
    FocusCursor(false);
}

void EditWidget::MouseUp(int mouseX, int mouseY, int button, int clickCount) {
    Widget::MouseUp(mouseX, mouseY, button, clickCount);
    if (hilitePos == cursorPos)
        hilitePos = -1;
    // Dragging during a double click may have moved the selection, so the word is selected again
    // from the release point.
    if (hadDoubleClick) {
        hilitePos = -1;
        cursorPos = GetCharAt(mouseX, mouseY);
        hadDoubleClick = false;
        HiliteWord();
    }
    MarkDirty();
}

void EditWidget::Draw(Graphics* g) {
    if (!font)
        return;
    const std::wstring& shown = GetDisplayString();
    const int length = static_cast<int>(shown.size());
    const int first = std::clamp(leftPos, 0, length);
    const std::wstring visible = shown.substr(static_cast<size_t>(first));
    const int textX = (width - font->StringWidth(visible)) / 2 + 4;
    const int textY = (height - font->GetHeight()) / 2;
    g->SetFont(font);
    if (drawBackground) {
        g->SetColor(GetColor(COLOR_BKG));
        g->FillRect(0, 0, width, height);
    }

    // The text is drawn twice: first whole in the text colour, then clipped to the selection band
    // or caret in the highlight colours.
    g->PushState();
    g->ClipRect(4, 0, width - 8, height);
    g->SetColor(GetColor(COLOR_TEXT));
    g->DrawString(visible, textX, textY);
    g->PopState();

    const int leftWidth = TextWidth(0, first);
    int cursorX = TextWidth(0, std::clamp(cursorPos, 0, length)) - leftWidth;
    // A hidden caret is a band of no width.
    int otherX = cursorX + 2;
    // At offset 30 a visible caret spans 30 to 32; a hidden one starts at 32 and has no width.
    // With a selection the band's other end is hilitePos instead.
    if (!showingCursor)
        cursorX += 2;
    if (hilitePos != -1)
        otherX = TextWidth(0, std::clamp(hilitePos, 0, length)) - leftWidth;
    cursorX = std::clamp(cursorX, 0, width - 8);
    otherX = std::clamp(otherX, 0, width - 8);
    const int bandX = textX + std::min(cursorX, otherX);
    const int bandWidth = std::abs(otherX - cursorX);

    g->PushState();
    g->ClipRect(bandX, textY, bandWidth, font->GetHeight());
    // Without focus the band repeats the plain text, so the selection is not seen unless
    // drawSelOverride is set.
    if (hasFocus || drawSelOverride) {
        g->SetColor(GetColor(COLOR_HILITE));
        g->FillRect(0, 0, width, height);
        g->SetColor(GetColor(COLOR_HILITE_TEXT));
    } else {
        g->SetColor(GetColor(COLOR_TEXT));
    }
    g->DrawString(visible, textX, textY);
    g->PopState();

    if (drawOutline) {
        g->SetColor(GetColor(COLOR_OUTLINE));
        g->DrawRect(0, 0, width - 1, height - 1);
    }
}

} // namespace Pine
