/*
 * Drives an EditWidget through the widget manager, as a user would with keyboard, mouse and
 * clipboard, and checks text, cursor, selection, scrolling, caret and drawing. Short scripts of
 * inputs are played in order, and Play turns each one into the key and character events a keyboard
 * would send. The selection lies between cursorPos and hilitePos, where hilitePos is the end that
 * stays put and -1 means no selection. With the fixed font's 10 pixels a character, the expected
 * positions can be worked out by hand. Tests that refuse input do so through the predicates of the
 * recording listener.
 */
#include "framework/controls/EditWidget.h"

#include "tests/framework/controls/ControlProbes.h"

#include "platform/window/Window.h"

using namespace controltest;
using Pine::EditWidget;

namespace {

// Engine key codes.
constexpr int kLeft = 0, kRight = 3, kShift = 5, kReturn = 7, kControl = 8, kBackspace = 22, kEnd = 93,
              kHome = 94, kDelete = 95;

// One input of a script: a key press (down and up), a held key, a typed character or a control
// character typed with Control held (as the window sends them: the letter's key, then the character).
struct In {
    // Hold sends only the key down and Free only the key up, so a script must pair them; a missing
    // Free would leave Shift or Control down for the inputs that follow.
    enum Kind { Key, Hold, Free, Type, Ctrl } kind;
    // A key code for Key, Hold and Free, a character for Type, and a capital letter for Ctrl.
    int code;
};
In K(int key) {
    return {In::Key, key};
}
In Hold(int key) {
    return {In::Hold, key};
}
In Free(int key) {
    return {In::Free, key};
}
In T(wchar_t c) {
    return {In::Type, c};
}
// Needs a capital from A to Z, since Play counts the key and the control character from 'A'.
In Ctrl(char letter) {
    return {In::Ctrl, letter};
}

class EditWidgetTest : public ManagerFixture {
  protected:
    EditWidgetTest() : edit("idEdit", &listener) {
        edit.SetFont(&font);
        edit.Resize(100, 100, 200, 30);
        manager.AddWidget(&edit);
        // Without the focus the keys of a script would not reach the field.
        manager.SetFocus(&edit);
    }

    void Play(const std::vector<In>& inputs) {
        for (const In& in : inputs) {
            switch (in.kind) {
            case In::Key:
                Key(in.code);
                break;
            case In::Hold:
                manager.KeyDown(in.code);
                break;
            case In::Free:
                manager.KeyUp(in.code);
                break;
            case In::Type: {
                const wchar_t c = static_cast<wchar_t>(in.code);
                // Letters arrive as their key (25..50) first, like a keyboard sends them.
                const int key = c >= L'a' && c <= L'z' ? 25 + (c - L'a') : -1;
                // Only small letters get a key. Digits, spaces, capitals and control characters
                // arrive as a character alone, which lets a test send 0x08 without also pressing
                // Backspace.
                if (key >= 0)
                    manager.KeyDown(key);
                Char(c);
                if (key >= 0)
                    manager.KeyUp(key);
                break;
            }
            case In::Ctrl: {
                // Ctrl('Z') presses key 25 + 25 = 50 and sends character 26; Ctrl('C') presses key
                // 27 and sends 3.
                const int key = 25 + (in.code - 'A');
                // Control goes down first and up last, so the letter's key and its character both
                // arrive while it is held.
                manager.KeyDown(kControl);
                manager.KeyDown(key);
                Char(static_cast<wchar_t>(in.code - 'A' + 1));
                manager.KeyUp(key);
                manager.KeyUp(kControl);
                break;
            }
            }
        }
    }
    void Type(const std::wstring& text) {
        for (wchar_t c : text)
            Play({T(c)});
    }

    // The clipboard outlives the fixture, so a test must put in what it wants to paste and not
    // count on it being empty.
    static void SetClipboard(const std::string& text) { platform::setClipboardText(text); }
    static std::string Clipboard() { return platform::getClipboardText(); }

    EditWidget edit;
};

TEST_F(EditWidgetTest, KeyScripts) {
    // The expected cursor and hilite are character positions from 0 to the text's length. The
    // cases are filled in by position, so a new field belongs at the end, with a default.
    struct Case {
        const char* name;
        std::wstring start; // typed before the script
        std::vector<In> script;
        std::string text;
        int cursor;
        int hilite;
        // The same "-" is put on the clipboard before each script, so a case that leaves this out
        // also checks that nothing was copied.
        std::string clipboard = "-";
    };
    // Typing "hello" leaves the cursor at 5. Shift with three lefts keeps 5 as hilitePos and takes
    // the cursor to 2, which selects "llo". A run of typed characters, backspaces or deletes is
    // undone in one go, and an undo can itself be undone: for "ab" the first Ctrl+Z empties the
    // field and the second brings the text back with the cursor at 2. Word steps land on the start
    // of a word, so in "ab cd ef" Control-right goes from 0 to 3 and then 6.
    const Case cases[] = {
        {"two characters then undo and undo again", L"", {T('a'), T('b'), Ctrl('Z')}, "", 0, -1},
        {"undo of an undo", L"ab", {Ctrl('Z'), Ctrl('Z')}, "ab", 2, -1},
        {"shift-left three times selects the last three",
         L"hello",
         {Hold(kShift), K(kLeft), K(kLeft), K(kLeft), Free(kShift)},
         "hello",
         2,
         5},
        {"copy keeps the selection",
         L"hello",
         {Hold(kShift), K(kLeft), K(kLeft), K(kLeft), Free(kShift), Ctrl('C')},
         "hello",
         2,
         5,
         "llo"},
        {"cut removes the selection",
         L"hello",
         {Hold(kShift), K(kLeft), K(kLeft), K(kLeft), Free(kShift), Ctrl('X')},
         "he",
         2,
         -1,
         "llo"},
        {"undo of a cut brings back text and selection",
         L"hello",
         {Hold(kShift), K(kLeft), K(kLeft), K(kLeft), Free(kShift), Ctrl('X'), Ctrl('Z')},
         "hello",
         2,
         5,
         "llo"},
        {"copy without a selection copies nothing", L"hello", {Ctrl('C')}, "hello", 5, -1, "-"},
        {"typing replaces the selection",
         L"hello",
         {Hold(kShift), K(kHome), Free(kShift), T('j'), T('o')},
         "jo",
         2,
         -1},
        {"undo of typing over a selection",
         L"hello",
         {Hold(kShift), K(kHome), Free(kShift), T('j'), T('o'), Ctrl('Z')},
         "hello",
         0,
         5},
        {"backspace at the start changes nothing", L"ab", {K(kHome), K(kBackspace)}, "ab", 0, -1},
        {"backspaces group into one undo", L"abc", {K(kBackspace), K(kBackspace), Ctrl('Z')}, "abc", 3, -1},
        {"backspace deletes the selection",
         L"abcd",
         {K(kLeft), Hold(kShift), K(kLeft), K(kLeft), Free(kShift), K(kBackspace)},
         "ad",
         1,
         -1},
        {"delete removes the next character", L"abc", {K(kHome), K(kDelete)}, "bc", 0, -1},
        {"deletes group into one undo",
         L"abc",
         {K(kHome), K(kDelete), K(kDelete), K(kDelete), Ctrl('Z')},
         "abc",
         0,
         -1},
        {"delete at the end changes nothing", L"abc", {K(kDelete)}, "abc", 3, -1},
        {"left and right without shift go to the ends of the selection",
         L"abcd",
         {Hold(kShift), K(kLeft), K(kLeft), Free(kShift), K(kRight)},
         "abcd",
         4,
         -1},
        {"left collapses to the selection start",
         L"abcd",
         {Hold(kShift), K(kLeft), K(kLeft), Free(kShift), K(kLeft)},
         "abcd",
         2,
         -1},
        {"left stops at the start", L"a", {K(kLeft), K(kLeft), K(kLeft)}, "a", 0, -1},
        {"right stops at the end", L"a", {K(kRight), K(kRight)}, "a", 1, -1},
        {"control-right to the next word",
         L"ab cd ef",
         {K(kHome), Hold(kControl), K(kRight), Free(kControl)},
         "ab cd ef",
         3,
         -1},
        {"control-right twice",
         L"ab cd ef",
         {K(kHome), Hold(kControl), K(kRight), K(kRight), Free(kControl)},
         "ab cd ef",
         6,
         -1},
        {"control-left to the word start",
         L"ab cd ef",
         {Hold(kControl), K(kLeft), Free(kControl)},
         "ab cd ef",
         6,
         -1},
        {"control-left over spaces",
         L"ab cd  ",
         {Hold(kControl), K(kLeft), Free(kControl)},
         "ab cd  ",
         3,
         -1},
        {"home and end", L"abc", {K(kHome), T('x'), K(kEnd), T('y')}, "xabcy", 5, -1},
        {"a character inserted mid-text", L"ac", {K(kLeft), T('b')}, "abc", 2, -1},
        {"control characters without a width are not typed", L"a", {T(1), T(9)}, "a", 1, -1},
        {"shift-end from home selects everything",
         L"abc",
         {K(kHome), Hold(kShift), K(kEnd), Free(kShift)},
         "abc",
         3,
         0},
    };
    for (const Case& c : cases) {
        // Adds the case's name to a failure, which would otherwise show only the loop's line.
        SCOPED_TRACE(c.name);
        // A new field for each case, so that no undo step, selection or text carries over from the
        // one before.
        EditWidget field("idEdit", &listener);
        field.SetFont(&font);
        field.Resize(100, 150, 400, 30);
        manager.AddWidget(&field);
        // Takes the focus from the fixture's own field, which would otherwise get the keys.
        manager.SetFocus(&field);
        SetClipboard("-");
        for (wchar_t ch : c.start)
            Play({T(ch)});
        Play(c.script);
        // These must stay EXPECTs: an ASSERT would leave the loop before RemoveWidget, with the
        // manager still holding a field that is about to be destroyed.
        EXPECT_EQ(Narrow(field.text), c.text);
        EXPECT_EQ(field.cursorPos, c.cursor);
        EXPECT_EQ(field.hilitePos, c.hilite);
        EXPECT_EQ(Clipboard(), c.clipboard);
        manager.RemoveWidget(&field);
    }
}

// The newline ends the paste, 0x01 falls out for having no width in this font and x because the
// listener refuses it. What remains, "bc", goes between a and d, which moves the cursor from 1 to
// 3. One undo takes the whole paste out again.
TEST_F(EditWidgetTest, PastesTheFirstLineOfDrawableAllowedCharacters) {
    Type(L"ad");
    Play({K(kLeft)});
    SetClipboard("bc\x01x\nnot this");
    listener.refuseChar = [](wchar_t c) { return c == L'x'; };
    Play({Ctrl('V')});
    EXPECT_EQ(edit.text, L"abcd");
    EXPECT_EQ(edit.cursorPos, 3);
    Play({Ctrl('Z')});
    EXPECT_EQ(edit.text, L"ad");

    // Over a selection.
    Play({K(kHome), Hold(kShift), K(kRight), Free(kShift), Ctrl('V')});
    // Shift-right from the start selected the "a" of "ad", and the pasted "bc" took its place.
    EXPECT_EQ(edit.text, L"bcd");
}

TEST_F(EditWidgetTest, APasswordFieldShowsAndCopiesOnlyTheMask) {
    edit.passwordChar = L'*';
    edit.SetText(L"secret");
    EXPECT_EQ(edit.hilitePos, 0); // SetText selects it all
    EXPECT_EQ(edit.GetDisplayString(), L"******");
    Play({Ctrl('C')});
    EXPECT_EQ(Clipboard(), "******");
    // The clipboard already held the mask from the copy, so the emptied text is what shows that
    // the cut took place.
    Play({Ctrl('X')});
    EXPECT_EQ(Clipboard(), "******");
    EXPECT_EQ(edit.text, L"");
    EXPECT_EQ(edit.GetDisplayString(), L"");
}

TEST_F(EditWidgetTest, ARefusedEditLeavesEverythingAsBefore) {
    Type(L"abcd");
    Play({Hold(kShift), K(kLeft), K(kLeft), Free(kShift)});
    // The predicate is given a whole text, not the typed character. Typing q over the selected
    // "cd" would drop these two first, so a refusal has to bring back text, cursor and selection
    // together.
    listener.refuseText = [](const std::wstring& text) { return text.find(L'q') != std::wstring::npos; };
    Play({T('q')});
    EXPECT_EQ(edit.text, L"abcd");
    EXPECT_EQ(edit.cursorPos, 2);
    EXPECT_EQ(edit.hilitePos, 4);

    listener.refuseKey = [](int key) { return key == kBackspace; };
    Play({K(kBackspace)});
    EXPECT_EQ(edit.text, L"abcd");
    listener.refuseKey = nullptr;
    // With the key allowed again one Backspace removes both "c" and "d", which shows that the
    // selection outlived the two refusals.
    Play({K(kBackspace)});
    EXPECT_EQ(edit.text, L"ab");
}

TEST_F(EditWidgetTest, LengthLimitsCutTheText) {
    // The fourth character is cut off again and the cursor stays at the end of what is left, 3.
    edit.maxChars = 3;
    Type(L"abcd");
    EXPECT_EQ(edit.text, L"abc");
    EXPECT_EQ(edit.cursorPos, 3);

    // Switches the character limit off, so the pixel limit is tested alone.
    edit.maxChars = -1;
    // "abcx" takes 40 pixels and fits; a fifth character would need 50, so y and z are dropped.
    edit.maxPixels = 45; // four characters of 10 pixels
    Type(L"xyz");
    EXPECT_EQ(edit.text, L"abcx");

    // A width-check font with its own width wins over the field's font.
    FixedFont checkFont;
    edit.SetFont(&font, &checkFont);
    // The second font given to SetFont has an entry here with its own width, 25 in this test,
    // which leaves room for two characters. Typing q cuts the longer text down to "ab" and does
    // not just reject the new character.
    edit.widthChecks[0].second = 25;
    Type(L"q");
    EXPECT_EQ(edit.text, L"ab");
}

// A TrueType font has a stand-in glyph with a width even for control characters; the characters
// that Backspace, Return, Escape and Tab send after their keys still never become text, typed or
// pasted.
TEST_F(EditWidgetTest, TheCharactersOfCommandKeysAreNeverTyped) {
    // Gives control characters a width of 10, so a check for zero width cannot be what keeps them
    // out in this test.
    class StandInGlyphFont : public FixedFont {
      public:
        int CharWidth(wchar_t) override { return 10; }
    } standIns;
    edit.SetFont(&standIns);
    Type(L"abc");
    // The Backspace key removes the "c"; its character 0x08 and the others that follow must
    // neither add to the text nor delete more of it.
    Play({K(kBackspace), T(0x08), K(kReturn), T(0x0D), T(0x1B), T(0x09), T(0x7F)});
    EXPECT_EQ(edit.text, L"ab");
    SetClipboard("x\ty\x1bz");
    // Tab and escape are dropped from inside the pasted text and the rest is joined, unlike a
    // newline, which ends a paste.
    Play({Ctrl('V')});
    EXPECT_EQ(edit.text, L"abxyz");
}

TEST_F(EditWidgetTest, ReturnReportsTheText) {
    Type(L"hi");
    Play({K(kReturn)});
    // Take returns everything logged since the start, so this also checks that typing alone
    // reports no text.
    EXPECT_EQ(listener.Take(), (Strings{"text idEdit 'hi'"}));
}

TEST_F(EditWidgetTest, MousePlacesTheCursorSelectsByDraggingAndWordsByDoubleClick) {
    Type(L"ab cd");
    // Character boundaries are 10 pixels apart, and a click counts from 5 pixels past the middle.
    Press(100 + 14, 110);
    Release(100 + 14, 110);
    EXPECT_EQ(edit.cursorPos, 1);
    EXPECT_EQ(edit.hilitePos, -1);
    // The press sets the fixed end at 1 and the move carries the cursor to 4. In the click before,
    // press and release were at the same spot, so no selection was left.
    Press(100 + 15, 110);
    Move(100 + 45, 110);
    Release(100 + 45, 110);
    EXPECT_EQ(edit.hilitePos, 1);
    EXPECT_EQ(edit.cursorPos, 4);

    // A double click selects the word under the mouse, here "ab" from 0 to 2. The same values are
    // checked again after the release, which must not undo the selection.
    Press(100 + 15, 110, 2);
    EXPECT_EQ(edit.hilitePos, 0);
    EXPECT_EQ(edit.cursorPos, 2);
    Release(100 + 15, 110);
    EXPECT_EQ(edit.hilitePos, 0);
    EXPECT_EQ(edit.cursorPos, 2);

    Press(100 + 45, 110, 2);
    Release(100 + 45, 110);
    // The word "cd" runs from 3 to 5; the space at 2 belongs to neither word.
    EXPECT_EQ(edit.hilitePos, 3);
    EXPECT_EQ(edit.cursorPos, 5);
    EXPECT_EQ(app.GetCursorKind(), 3);
    // Lies outside the field, which covers 100 to 300 across and 100 to 130 down, so the mouse
    // cursor has to go back to kind 0.
    Move(500, 500);
    EXPECT_EQ(app.GetCursorKind(), 0);
}

TEST_F(EditWidgetTest, ScrollsToKeepTheCursorInView) {
    edit.Resize(100, 100, 60, 30); // 52 pixels of text room
    Type(L"abcdefghij");
    EXPECT_GT(edit.leftPos, 0);
    // leftPos counts characters, not pixels. With the cursor at 10 it must be at least 5: (10 - 5)
    // * 10 = 50 is below 52, while 4 would give 60.
    EXPECT_LT(edit.cursorPos * 10 - edit.leftPos * 10, 52);
    Play({K(kHome)});
    EXPECT_EQ(edit.leftPos, 0);
    // A short text always shows from its start.
    edit.SetText(L"ab", false);
    EXPECT_EQ(edit.leftPos, 0);
}

TEST_F(EditWidgetTest, TheCaretBlinksWhileFocused) {
    EXPECT_TRUE(edit.showingCursor);
    // The caret changes on the 41st tick: 40 ticks leave it on, one more turns it off, and another
    // 41 bring it back.
    Updates(40);
    EXPECT_TRUE(edit.showingCursor);
    Updates(1);
    EXPECT_FALSE(edit.showingCursor);
    Updates(41);
    EXPECT_TRUE(edit.showingCursor);
    // Losing the focus hides the caret at once, and the 100 ticks after it, more than two blink
    // periods, must not show it again.
    manager.SetFocus(nullptr);
    EXPECT_FALSE(edit.showingCursor);
    Updates(100);
    EXPECT_FALSE(edit.showingCursor);
}

TEST_F(EditWidgetTest, DrawsTextSelectionAndCaret) {
    Type(L"abcd");
    Play({Hold(kShift), K(kLeft), K(kLeft), Free(kShift)});
    // The text is drawn twice: in black over the field, then in white on a black fill, clipped to
    // the selection. That band starts at 84 + 2 * 10 = 104 and is 20 wide for "cd"; the top is (30
    // - 16) / 2 = 7. The outline is 199 by 29 so that its right and bottom lines fall inside the
    // field.
    RecordingGraphics g;
    edit.Draw(&g);
    // 40 pixels of text centred in 200: x = 80 + 4.
    EXPECT_EQ(g.calls, (Strings{"fill 0,0 200x30 255,255,255,255", "push", "clip 4,0 192x30",
                                "text 'abcd' at 84,7 0,0,0,255", "pop", "push", "clip 104,7 20x16",
                                "fill 0,0 200x30 0,0,0,255", "text 'abcd' at 84,7 255,255,255,255", "pop",
                                "rect 0,0 199x29 0,0,0,255"}));

    // Without focus the band shows the plain text; a caret is two pixels wide.
    Play({K(kEnd)});
    // End has dropped the selection, so the band has no width; its start is 84 for the text, 40
    // for four characters and 2 for the caret, 126 in all.
    manager.SetFocus(nullptr);
    // With background and outline off, the opening fill and the closing rect must be gone from the
    // list.
    edit.drawBackground = false;
    edit.drawOutline = false;
    // A new recorder, since the first one still holds the calls of the earlier drawing.
    RecordingGraphics g2;
    edit.Draw(&g2);
    EXPECT_EQ(g2.calls, (Strings{"push", "clip 4,0 192x30", "text 'abcd' at 84,7 0,0,0,255", "pop", "push",
                                 "clip 126,7 0x16", "text 'abcd' at 84,7 0,0,0,255", "pop"}));
}

} // namespace
